#!/usr/bin/python3
"""Reads pages with pikepdf, apart from the tool's own code, and reports
what they paint in RGB and which other operators they hold. A page's count
takes in the forms it paints (at any depth, with the graphics state of the
Do), the cells of the tiling patterns it fills with and the normal
appearances of its annotations.

  check_pdf.py summary FILE.pdf [--page=N] [--annotations=skip]
      the page's counts as JSON (page 1 by default)
  check_pdf.py converted IN.pdf OUT.pdf [--pages=RANGE] [--annotations=skip]
      exit 0 when OUT's pages use no RGB space (painting colours, images,
      shadings, shading patterns, transparency groups) and keep IN's
      non-colour operators; an inline image may have become an image XObject
  check_pdf.py unchanged IN.pdf OUT.pdf [--pages=RANGE] [--except-rgb]
      exit 0 when the images, shadings and soft masks the pages paint are the
      same objects, in the same order, in both files; with --except-rgb
      those in an RGB space in IN may differ
  check_pdf.py report REPORT.json IN.pdf [--annotations=skip] [--converted]
      exit 0 when the JSON report of tint_press --report or tint_colors
      --json counts, for every page it names, the same colour keys with the
      same fills and strokes, RGB images and RGB shadings as this reading
      of IN's page; with --converted, no RGB image or shading is left
  check_pdf.py spot IN.pdf OUT.pdf RRGGBB INK
      writes OUT with every RGB colour RRGGBB set in page 1's content, its
      forms, pattern cells and annotation appearances as the Separation INK
      instead: a reference to try the plate check on before the tool can
      map a file

RANGE is like "1", "2-4,7" or "all"; the default is page 1.
"""
import hashlib
import json
import sys
from decimal import Decimal

import pikepdf

FILLS = {"f", "F", "f*", "B", "B*", "b", "b*"}
STROKES = {"S", "s", "B", "B*", "b", "b*"}
TEXT = {"Tj", "TJ", "'", '"'}
COLOUR_OPS = {"cs", "CS", "sc", "scn", "SC", "SCN", "rg", "RG", "k", "K", "g", "G"}
DEVICE_COMPONENTS = {"/DeviceGray": 1, "/DeviceRGB": 3, "/DeviceCMYK": 4}
MAX_DEPTH = 32


def inherited(page, key):
    node = page.obj
    for _ in range(64):
        if key in node:
            return node[key]
        if "/Parent" not in node:
            return None
        node = node.Parent
    return None


def lookup(resources, category, name):
    """resources[category][name], or None wherever a level is missing."""
    if not isinstance(resources, pikepdf.Dictionary):
        return None
    group = resources.get(category)
    if not isinstance(group, pikepdf.Dictionary):
        return None
    return group.get(name)


def space_kind(resources, space, depth=0):
    """("rgb", None) for DeviceRGB, CalRGB, three-component ICCBased and
    Indexed over those; ("pattern", underlying kind); else ("other", None).
    `space` is a name (looked up in the resources) or a colour space array."""
    if depth > 8 or space is None:
        return ("other", None)
    if isinstance(space, pikepdf.Name) or isinstance(space, str):
        name = str(space)
        if name in ("/DeviceRGB", "/RGB", "/CalRGB"):
            return ("rgb", None)
        if name == "/Pattern":
            return ("pattern", None)
        if name in DEVICE_COMPONENTS or name in ("/G", "/CMYK", "/I", "/Indexed"):
            return ("other", None)
        return space_kind(resources, lookup(resources, "/ColorSpace", name), depth + 1)
    if not isinstance(space, pikepdf.Array) or len(space) == 0:
        return ("other", None)
    family = str(space[0])
    if family in ("/DeviceRGB", "/CalRGB"):
        return ("rgb", None)
    if family == "/ICCBased" and len(space) > 1:
        try:
            return ("rgb", None) if int(space[1].get("/N", 0)) == 3 else ("other", None)
        except (TypeError, ValueError, AttributeError):
            return ("other", None)
    if family in ("/Indexed", "/I") and len(space) > 1:
        return (space_kind(resources, space[1], depth + 1)[0], None)
    if family == "/Pattern":
        underlying = space_kind(resources, space[1], depth + 1)[0] if len(space) > 1 else None
        return ("pattern", underlying)
    return ("other", None)


def device_model(resources, space, depth=0):
    """"gray" for DeviceGray, CalGray and one-component ICCBased; "cmyk" for
    DeviceCMYK and four-component ICCBased; else None."""
    if depth > 8 or space is None:
        return None
    if isinstance(space, pikepdf.Name) or isinstance(space, str):
        name = str(space)
        if name in ("/DeviceGray", "/G"):
            return "gray"
        if name in ("/DeviceCMYK", "/CMYK"):
            return "cmyk"
        if name in DEVICE_COMPONENTS or name in ("/DeviceRGB", "/RGB", "/Pattern", "/I", "/Indexed"):
            return None
        return device_model(resources, lookup(resources, "/ColorSpace", name), depth + 1)
    if not isinstance(space, pikepdf.Array) or len(space) == 0:
        return None
    family = str(space[0])
    if family == "/CalGray":
        return "gray"
    if family == "/ICCBased" and len(space) > 1:
        try:
            return {1: "gray", 4: "cmyk"}.get(int(space[1].get("/N", 0)))
        except (TypeError, ValueError, AttributeError):
            return None
    return None


def device_key(model, numbers):
    """The tool's text of a grey or CMYK colour without its alpha, or None."""
    count = 1 if model == "gray" else 4
    if model is None or len(numbers) != count or None in numbers:
        return None
    return "%s(%s)" % (model, ",".join("%.4g" % (byte(n) / 255.0) for n in numbers))


def canonical(obj, path=()):
    """The object's content as plain data, indirect objects followed (with
    a guard against loops): equal for objects with the same bytes."""
    if isinstance(obj, pikepdf.Object) and obj.is_indirect:
        if obj.objgen in path:
            return "loop"
        path = path + (obj.objgen,)
    if isinstance(obj, pikepdf.Stream):
        fields = {str(key): canonical(obj[key], path) for key in sorted(obj.keys()) if key != "/Length"}
        return ["stream", fields, hashlib.sha256(obj.read_raw_bytes()).hexdigest()]
    if isinstance(obj, pikepdf.Dictionary):
        return {str(key): canonical(obj[key], path) for key in sorted(obj.keys())}
    if isinstance(obj, pikepdf.Array):
        return [canonical(item, path) for item in obj]
    return operand_text(obj)


def fingerprint(obj):
    return hashlib.sha256(json.dumps(canonical(obj), sort_keys=True).encode()).hexdigest()[:16]


class State:
    def __init__(self):
        self.rgb = [None, None]  # per side (fill, stroke): (r, g, b) bytes when RGB
        self.device = ["gray(0)", "gray(0)"]  # per side: a grey or CMYK colour's key text
        self.device_model = [None, None]  # per side: "gray" or "cmyk" for the space in force
        self.space = ["other", "other"]  # the kind of space in force
        self.pattern = [None, None]  # the pattern a Pattern space paints with
        self.rgb_under_pattern = [False, False]  # a Pattern space over an RGB one
        self.alpha = 255
        self.render_mode = 0

    def copy(self):
        other = State()
        other.rgb, other.space, other.pattern = list(self.rgb), list(self.space), list(self.pattern)
        other.device, other.device_model = list(self.device), list(self.device_model)
        other.rgb_under_pattern = list(self.rgb_under_pattern)
        other.alpha, other.render_mode = self.alpha, self.render_mode
        return other


class PageReader:
    """Counts what one page paints, following forms, tiling-pattern cells
    and annotation appearances."""

    def __init__(self, page, annotations=True):
        self.result = {
            "paint_ops": 0,
            "rgb_paints": 0,
            "rgb_fills": 0,
            "rgb_strokes": 0,
            "rgb_text_fills": 0,
            "rgb_text_strokes": 0,
            "keys": {},
            "form_keys": {},
            "device_keys": {},  # grey and CMYK colours, by the tool's key text
            "forms": 0,
            "pattern_cells": 0,
            "annotations": 0,
            "loops": 0,
            "images": 0,
            "inline_images": 0,
            "rgb_images": 0,
            "shadings": 0,
            "rgb_shadings": 0,
            "rgb_groups": 0,
            "operators": [],
            "kept": [],
        }
        resources = inherited(page, "/Resources")
        self.group(page.obj, resources)
        self.read(page, resources, State(), (), "page")
        if annotations:
            self.read_annotations(page)

    def read_annotations(self, page):
        annotations = page.obj.get("/Annots")
        if not isinstance(annotations, pikepdf.Array):
            return
        for annotation in annotations:
            if not isinstance(annotation, pikepdf.Dictionary):
                continue
            try:
                if int(annotation.get("/F", 0)) & 2:  # hidden
                    continue
            except (TypeError, ValueError):
                pass
            appearances = annotation.get("/AP")
            normal = appearances.get("/N") if isinstance(appearances, pikepdf.Dictionary) else None
            if isinstance(normal, pikepdf.Dictionary) and not isinstance(normal, pikepdf.Stream):
                normal = normal.get(str(annotation.get("/AS", "/Off")))
            if not isinstance(normal, pikepdf.Stream):
                continue
            self.result["annotations"] += 1
            self.result["operators"].append(["annotation", [str(annotation.get("/Subtype", ""))]])
            self.group(normal, normal.get("/Resources"))
            self.read(normal, normal.get("/Resources"), State(), (normal.objgen,), "form")

    def group(self, owner, resources):
        """A transparency group that blends in an RGB space (a soft mask's
        group is not ink and is not walked here)."""
        group = owner.get("/Group")
        if isinstance(group, pikepdf.Dictionary) and group.get("/S") == pikepdf.Name.Transparency:
            if space_kind(resources, group.get("/CS"))[0] == "rgb":
                self.result["rgb_groups"] += 1

    def count_key(self, state, side, where):
        rgb = state.rgb[side]
        kind = "stroke" if side else "fill"
        if rgb is None:
            key = "#%02X %s" % (state.alpha, state.device[side])
            self.result["device_keys"].setdefault(key, {"fill": 0, "stroke": 0})[kind] += 1
            return
        key = "#%02X%02X%02X%02X" % (state.alpha, rgb[0], rgb[1], rgb[2])
        for table in [self.result["keys"]] + ([self.result["form_keys"]] if where != "page" else []):
            table.setdefault(key, {"fill": 0, "stroke": 0})[kind] += 1

    def paint(self, state, resources, fills, strokes, text, chain, where):
        result = self.result
        result["paint_ops"] += 1
        painted = False
        for side, used in ((0, fills), (1, strokes)):
            if not used:
                continue
            if state.space[side] == "pattern" and state.pattern[side] is not None:
                self.paint_pattern(state.pattern[side], resources, chain)
            if state.rgb[side] is None:
                if state.device[side] is not None:
                    self.count_key(state, side, where)
                continue
            name = ("rgb_text_" if text else "rgb_") + ("strokes" if side else "fills")
            result[name] += 1
            self.count_key(state, side, where)
            painted = True
        if painted:
            result["rgb_paints"] += 1

    def paint_pattern(self, pattern, resources, chain):
        try:
            pattern_type = int(pattern.get("/PatternType", 0))
            paint_type = int(pattern.get("/PaintType", 0))
        except (TypeError, ValueError):
            return
        if pattern_type == 2:
            shading = pattern.get("/Shading")
            self.result["shadings"] += 1
            rgb = isinstance(shading, (pikepdf.Dictionary, pikepdf.Stream)) and space_kind(resources, shading.get("/ColorSpace"))[0] == "rgb"
            if rgb:
                self.result["rgb_shadings"] += 1
            self.result["kept"].append(["shading pattern", fingerprint(pattern), rgb])
        elif pattern_type == 1 and paint_type == 1 and isinstance(pattern, pikepdf.Stream):
            if pattern.objgen in chain or len(chain) > MAX_DEPTH:
                self.result["loops"] += 1
                return
            self.result["pattern_cells"] += 1
            self.result["operators"].append(["pattern cell", []])
            # A cell starts from the graphics state of the page, not of the fill.
            own = pattern.get("/Resources")
            self.read(pattern, own if own is not None else resources, State(), chain + (pattern.objgen,), "form")

    def image(self, state, resources, dictionary, chain, where, inline):
        """True when the image is in an RGB space."""
        mask = dictionary.get("/ImageMask", dictionary.get("/IM", False))
        if mask is True or (isinstance(mask, pikepdf.Object) and bool(mask)):
            self.paint(state, resources, True, False, False, chain, where)  # a stencil paints the fill colour
            return False
        self.result["inline_images" if inline else "images"] += 1
        if space_kind(resources, dictionary.get("/ColorSpace", dictionary.get("/CS")))[0] == "rgb":
            self.result["rgb_images"] += 1
            return True
        return False

    def read(self, source, resources, state, chain, where):
        result = self.result
        stack = []
        for operands, operator in pikepdf.parse_content_stream(source):
            op = str(operator)
            if op == "INLINE IMAGE":
                picture = operands[0]
                result["operators"].append(["BI", [bytes(picture.unparse()).hex()]])
                rgb = self.image(state, resources, picture.obj, chain, where, True)
                result["kept"].append(["inline image", hashlib.sha256(bytes(picture.unparse())).hexdigest()[:16], rgb])
                continue
            numbers = []
            for value in operands:
                try:
                    numbers.append(float(value))
                except (TypeError, ValueError):
                    numbers.append(None)
            if op not in COLOUR_OPS and op != "Do":
                result["operators"].append([op, [operand_text(v) for v in operands]])
            side = 1 if op in ("CS", "SC", "SCN", "RG", "G", "K") else 0
            if op == "q":
                stack.append(state.copy())
            elif op == "Q":
                if stack:
                    state = stack.pop()
            elif op in ("rg", "RG"):
                state.space[side], state.pattern[side] = "rgb", None
                state.rgb[side] = tuple(byte(n or 0) for n in numbers[-3:]) if len(numbers) >= 3 else None
                state.device[side] = None
            elif op in ("g", "k", "G", "K"):
                state.space[side], state.rgb[side], state.pattern[side] = "other", None, None
                state.device[side] = device_key("gray" if op in ("g", "G") else "cmyk", numbers)
                state.device_model[side] = None
            elif op in ("cs", "CS"):
                kind, underlying = space_kind(resources, operands[0]) if operands else ("other", None)
                state.space[side], state.pattern[side] = kind, None
                state.rgb[side] = (0, 0, 0) if kind == "rgb" else None  # the space's initial colour
                state.rgb_under_pattern[side] = underlying == "rgb"
                model = device_model(resources, operands[0]) if operands else None
                state.device_model[side] = model
                state.device[side] = {"gray": "gray(0)", "cmyk": "cmyk(0,0,0,1)"}.get(model)
            elif op in ("sc", "scn", "SC", "SCN"):
                kind = state.space[side]
                state.rgb[side] = None
                state.device[side] = device_key(state.device_model[side], numbers)
                if kind == "rgb" and len(numbers) == 3 and None not in numbers:
                    state.rgb[side] = tuple(byte(n) for n in numbers)
                elif kind == "pattern" and operands and isinstance(operands[-1], pikepdf.Name):
                    state.pattern[side] = lookup(resources, "/Pattern", str(operands[-1]))
                    components = numbers[:-1]
                    if state.rgb_under_pattern[side] and len(components) == 3 and None not in components:
                        # an uncoloured pattern painted in an RGB colour
                        state.rgb[side] = tuple(byte(n) for n in components)
            elif op == "gs" and operands:
                entry = lookup(resources, "/ExtGState", str(operands[0]))
                if isinstance(entry, pikepdf.Dictionary):
                    if "/ca" in entry:
                        try:
                            state.alpha = byte(entry.ca)
                        except (TypeError, ValueError):
                            pass
                    mask = entry.get("/SMask")
                    if isinstance(mask, pikepdf.Dictionary):
                        result["kept"].append(["soft mask", fingerprint(mask), False])
            elif op == "Tr" and numbers and numbers[0] is not None:
                state.render_mode = int(numbers[0])
            elif op == "Do" and operands:
                self.do(operands[0], state, resources, chain, where)
            elif op == "sh" and operands:
                shading = lookup(resources, "/Shading", str(operands[0]))
                result["shadings"] += 1
                # A mesh shading is a stream.
                if isinstance(shading, (pikepdf.Dictionary, pikepdf.Stream)):
                    rgb = space_kind(resources, shading.get("/ColorSpace"))[0] == "rgb"
                    if rgb:
                        result["rgb_shadings"] += 1
                    result["kept"].append(["shading", fingerprint(shading), rgb])
            fills = op in FILLS
            strokes = op in STROKES
            if op in TEXT:
                fills = state.render_mode in (0, 2, 4, 6)
                strokes = state.render_mode in (1, 2, 5, 6)
            if op in FILLS or op in STROKES or op in TEXT:
                self.paint(state, resources, fills, strokes, op in TEXT, chain, where)

    def do(self, name, state, resources, chain, where):
        xobject = lookup(resources, "/XObject", str(name))
        subtype = str(xobject.get("/Subtype", "")) if isinstance(xobject, pikepdf.Stream) else ""
        self.result["operators"].append(["Do", [subtype]])
        if subtype == "/Image":
            rgb = self.image(state, resources, xobject, chain, where, False)
            self.result["kept"].append(["image", fingerprint(xobject), rgb])
        elif subtype == "/Form":
            if xobject.objgen in chain or len(chain) > MAX_DEPTH:
                self.result["loops"] += 1
                return
            self.result["forms"] += 1
            own = xobject.get("/Resources")
            self.group(xobject, own if own is not None else resources)
            # The form paints with the state in force at the Do; what it
            # changes ends with it.
            self.read(xobject, own if own is not None else resources, state.copy(),
                      chain + (xobject.objgen,), "form")


def byte(component):
    value = max(0.0, min(1.0, float(component)))
    return int(value * 255 + 0.5)


def operand_text(value):
    """Operands as comparable text: numbers by value, strings as hex."""
    if isinstance(value, (int, Decimal, float)) and not isinstance(value, bool):
        text = format(Decimal(str(value)).normalize(), "f")
        return "0" if text in ("-0", "0") else text
    if isinstance(value, pikepdf.Array):
        return [operand_text(item) for item in value]
    if isinstance(value, pikepdf.Dictionary):
        return {str(key): operand_text(value[key]) for key in sorted(value.keys())}
    if isinstance(value, pikepdf.String):
        return "<" + bytes(value).hex() + ">"
    if isinstance(value, pikepdf.Object):
        try:
            return operand_text(int(value))
        except (TypeError, ValueError):
            pass
        return str(value)
    return str(value)




def page_numbers(text, count):
    """The 1-based pages a RANGE names, in order, or exits on a bad one."""
    if text == "all":
        return list(range(1, count + 1))
    pages = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        try:
            low, high = int(first), int(last or first)
        except ValueError:
            raise SystemExit("bad page range: " + text)
        if not 1 <= low <= high <= count:
            raise SystemExit("pages %s outside 1-%d" % (part, count))
        pages.extend(range(low, high + 1))
    return pages


def summarize(path, page_number=1, annotations=True):
    with pikepdf.open(path) as pdf:
        if not 1 <= page_number <= len(pdf.pages):
            raise SystemExit("%s has no page %d" % (path, page_number))
        return PageReader(pdf.pages[page_number - 1], annotations).result


def page_count(path):
    with pikepdf.open(path) as pdf:
        return len(pdf.pages)


def converted(input_path, output_path, pages, annotations):
    problems = []
    for number in page_numbers(pages, page_count(input_path)):
        before = summarize(input_path, number, annotations)
        after = summarize(output_path, number, annotations)
        if after["rgb_paints"]:
            problems.append("page %d: output still paints RGB %d times: %s" % (
                number, after["rgb_paints"], sorted(after["keys"])))
        for kind in ("images", "shadings", "groups"):
            if after["rgb_" + kind]:
                problems.append("page %d: output still paints RGB in %d %s" % (number, after["rgb_" + kind], kind))
        ops_in, ops_out = images_alike(before["operators"]), images_alike(after["operators"])
        if ops_in != ops_out:
            at = next((i for i, (a, b) in enumerate(zip(ops_in, ops_out)) if a != b), min(len(ops_in), len(ops_out)))
            problems.append("page %d: non-colour operators differ at %d (of %d and %d): %s vs %s" % (
                number, at, len(ops_in), len(ops_out), ops_in[at:at + 1], ops_out[at:at + 1]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def images_alike(operators):
    """An inline image and an image XObject paint alike."""
    return [["Do", ["/Image"]] if op[0] == "BI" else op for op in operators]


def unchanged(input_path, output_path, pages, except_rgb=False):
    compared, problems = 0, []
    for number in page_numbers(pages, page_count(input_path)):
        before = summarize(input_path, number)["kept"]
        after = summarize(output_path, number)["kept"]
        if except_rgb and len(before) == len(after):
            # What was RGB may be converted; the rest stays.
            pairs = [(a, b) for a, b in zip(before, after) if not a[2]]
            before, after = [a for a, _ in pairs], [b for _, b in pairs]
        compared += len(before)
        if before != after:
            problems.append("page %d: kept objects differ: %s vs %s" % (number, before, after))
    for problem in problems:
        print(problem)
    print("%d objects compared" % compared)
    # Without anything kept there is nothing to compare, which is not a pass;
    # when all of it was RGB and converted, that is what was asked.
    return 1 if problems or (compared == 0 and not except_rgb) else 0


def report(report_path, input_path, annotations, converted=False):
    with open(report_path) as file:
        made = json.load(file)
    problems = []
    for page in made["pages"]:
        counted = summarize(input_path, page["page"], annotations)
        mine = {key: (use["fill"], use["stroke"])
                for table in ("keys", "device_keys") for key, use in counted[table].items()}
        theirs = {color["key"]: (color["fills"], color["strokes"]) for color in page["colors"]}
        for key in sorted(set(mine) | set(theirs)):
            if mine.get(key) != theirs.get(key):
                problems.append("page %d: %s: (fills, strokes) %s here, %s in the report"
                                % (page["page"], key, mine.get(key), theirs.get(key)))
        still = page["stillRgb"]
        for name, ours in (("images", 0 if converted else counted["rgb_images"]),
                           ("shadings", 0 if converted else counted["rgb_shadings"])):
            if still[name] != ours:
                problems.append("page %d: %d RGB %s here, %d in the report"
                                % (page["page"], ours, name, still[name]))
    for problem in problems:
        print(problem)
    print("%d pages compared" % len(made["pages"]))
    return 1 if problems or not made["pages"] else 0


class SpotWriter:
    """Rewrites the colour operators that set `colour` in every stream the
    first page paints; q/Q restore only colours set earlier, so the painting
    follows without tracking it."""

    def __init__(self, pdf, colour, ink):
        self.target = tuple(int(colour.lstrip("#")[i:i + 2], 16) for i in (0, 2, 4))
        self.separation = pikepdf.Array([
            pikepdf.Name.Separation, pikepdf.Name("/" + ink), pikepdf.Name.DeviceCMYK,
            pdf.make_indirect(pikepdf.Dictionary(FunctionType=2, Domain=[0, 1], C0=[0, 0, 0, 0], C1=[0, 1, 0, 0],
                                                 N=1))])
        self.pdf = pdf
        self.done = set()
        self.replaced = 0

    def add_space(self, resources):
        spaces = resources.get("/ColorSpace")
        if spaces is None:
            resources.ColorSpace = spaces = pikepdf.Dictionary()
        spaces["/TestSpot"] = self.separation

    def rewrite(self, source, resources):
        """Returns the new content of `source` and queues what it paints."""
        self.add_space(resources)
        # per side (fill, stroke): the space in force, whether it is RGB, and
        # whether the spot space displaced it, so a later sc/scn gets it back
        space, is_rgb, displaced = ["/DeviceGray"] * 2, [False] * 2, [False] * 2
        stack, commands, inner = [], [], []
        for operands, operator in pikepdf.parse_content_stream(source):
            op = str(operator)
            side = 1 if op in ("CS", "SC", "SCN", "RG", "G", "K") else 0
            if op == "q":
                stack.append((list(space), list(is_rgb), list(displaced)))
            elif op == "Q" and stack:
                space, is_rgb, displaced = stack.pop()
            elif op in ("cs", "CS") and operands:
                space[side] = str(operands[0])
                is_rgb[side] = space_kind(resources, operands[0]) == ("rgb", None)
                displaced[side] = False
            elif op in ("g", "G", "k", "K", "rg", "RG"):
                space[side] = {"g": "/DeviceGray", "k": "/DeviceCMYK", "r": "/DeviceRGB"}[op[0].lower()]
                is_rgb[side], displaced[side] = op in ("rg", "RG"), False
            elif op == "Do" and operands:
                inner.append(lookup(resources, "/XObject", str(operands[0])))
            elif op in ("scn", "SCN") and operands and isinstance(operands[-1], pikepdf.Name):
                inner.append(lookup(resources, "/Pattern", str(operands[-1])))
            setter = op in ("rg", "RG") or (op in ("sc", "scn", "SC", "SCN") and is_rgb[side])
            if setter and len(operands) == 3 and tuple(byte(float(v)) for v in operands) == self.target:
                commands.append(([pikepdf.Name("/TestSpot")], pikepdf.Operator("CS" if side else "cs")))
                commands.append(([1], pikepdf.Operator("SCN" if side else "scn")))
                displaced[side] = True
                self.replaced += 1
                continue
            if op in ("sc", "scn", "SC", "SCN") and displaced[side]:
                commands.append(([pikepdf.Name(space[side])], pikepdf.Operator("CS" if side else "cs")))
                displaced[side] = False
            commands.append((operands, operator))
        for stream in inner:
            self.stream(stream, resources)
        return pikepdf.unparse_content_stream(commands)

    def stream(self, stream, resources):
        """A form or a coloured pattern cell, rewritten once."""
        if not isinstance(stream, pikepdf.Stream) or stream.objgen in self.done:
            return
        if stream.get("/Subtype") != pikepdf.Name.Form and stream.get("/PaintType") != 1:
            return
        self.done.add(stream.objgen)
        own = stream.get("/Resources")
        if own is None:
            stream.Resources = own = pikepdf.Dictionary()
        stream.write(self.rewrite(stream, own))

    def page(self, page):
        resources = inherited(page, "/Resources")
        page.Contents = self.pdf.make_stream(self.rewrite(page, resources))
        for annotation in page.obj.get("/Annots", []):
            appearances = annotation.get("/AP") if isinstance(annotation, pikepdf.Dictionary) else None
            normal = appearances.get("/N") if isinstance(appearances, pikepdf.Dictionary) else None
            if isinstance(normal, pikepdf.Dictionary) and not isinstance(normal, pikepdf.Stream):
                for key in list(normal.keys()):
                    self.stream(normal[key], pikepdf.Dictionary())
            else:
                self.stream(normal, pikepdf.Dictionary())


def spot(input_path, output_path, colour, ink):
    pdf = pikepdf.open(input_path)
    writer = SpotWriter(pdf, colour, ink)
    writer.page(pdf.pages[0])
    pdf.save(output_path, static_id=True)
    print("%d colour operators replaced" % writer.replaced)
    return 0 if writer.replaced else 1


def main(argv):
    options = {arg.partition("=")[0]: arg.partition("=")[2] for arg in argv[1:] if arg.startswith("--")}
    words = [arg for arg in argv[1:] if not arg.startswith("--")]
    annotations = options.get("--annotations") != "skip"
    pages = options.get("--pages", "1")
    if len(words) == 2 and words[0] == "summary":
        try:
            page = int(options.get("--page", "1"))
        except ValueError:
            page = 0
        print(json.dumps(summarize(words[1], page, annotations), indent=1, sort_keys=True))
        return 0
    if len(words) == 3 and words[0] == "converted":
        return converted(words[1], words[2], pages, annotations)
    if len(words) == 3 and words[0] == "unchanged":
        return unchanged(words[1], words[2], pages, "--except-rgb" in options)
    if len(words) == 3 and words[0] == "report":
        return report(words[1], words[2], annotations, "--converted" in options)
    if len(words) == 5 and words[0] == "spot":
        return spot(words[1], words[2], words[3], words[4])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
