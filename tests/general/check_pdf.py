#!/usr/bin/python3
"""Reads the first page's content with pikepdf, apart from the tool's own code,
and reports what it paints in RGB and which other operators it holds.

  check_pdf.py summary FILE.pdf          the counts as JSON
  check_pdf.py converted IN.pdf OUT.pdf  exit 0 when OUT paints no RGB and
                                         keeps IN's non-colour operators
  check_pdf.py spot IN.pdf OUT.pdf RRGGBB INK
      writes OUT with every RGB colour RRGGBB of the page content set as the
      Separation INK instead: a reference to try the plate check on before
      the tool can map a file
"""
import json
import sys
from decimal import Decimal

import pikepdf

FILLS = {"f", "F", "f*", "B", "B*", "b", "b*"}
STROKES = {"S", "s", "B", "B*", "b", "b*"}
TEXT = {"Tj", "TJ", "'", '"'}
COLOUR_OPS = {"cs", "CS", "sc", "scn", "SC", "SCN", "rg", "RG", "k", "K", "g", "G"}
DEVICE_COMPONENTS = {"/DeviceGray": 1, "/DeviceRGB": 3, "/DeviceCMYK": 4}


def inherited(page, key):
    node = page.obj
    for _ in range(64):
        if key in node:
            return node[key]
        if "/Parent" not in node:
            return None
        node = node.Parent
    return None


def space_is_rgb(resources, name, depth=0):
    """True for DeviceRGB, CalRGB and three-component ICCBased spaces."""
    if name in DEVICE_COMPONENTS:
        return name == "/DeviceRGB"
    spaces = resources.get("/ColorSpace") if resources is not None else None
    if spaces is None or name not in spaces or depth > 8:
        return False
    value = spaces[name]
    if isinstance(value, pikepdf.Name):
        return space_is_rgb(resources, str(value), depth + 1)
    if not isinstance(value, pikepdf.Array) or len(value) == 0:
        return False
    family = str(value[0])
    if family == "/DeviceRGB" or family == "/CalRGB":
        return True
    if family == "/ICCBased" and len(value) > 1:
        try:
            return int(value[1].get("/N", 0)) == 3
        except (TypeError, ValueError):
            return False
    return False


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


class State:
    def __init__(self):
        self.fill_rgb = None  # (r, g, b) bytes when the fill colour is RGB
        self.stroke_rgb = None
        self.fill_space_rgb = False
        self.stroke_space_rgb = False
        self.alpha = 255
        self.render_mode = 0

    def copy(self):
        other = State()
        other.__dict__.update(self.__dict__)
        return other


def summarize(path):
    pdf = pikepdf.open(path)
    page = pdf.pages[0]
    resources = inherited(page, "/Resources")
    states = {}
    xobjects = {}
    if resources is not None:
        states = resources.get("/ExtGState") or {}
        xobjects = resources.get("/XObject") or {}
    state = State()
    stack = []
    result = {
        "paint_ops": 0,
        "rgb_paints": 0,
        "rgb_fills": 0,
        "rgb_strokes": 0,
        "rgb_text_fills": 0,
        "rgb_text_strokes": 0,
        "keys": {},
        "forms": 0,
        "images": 0,
        "inline_images": 0,
        "shadings": 0,
        "operators": [],
    }

    def count_key(rgb, kind):
        key = "#%02X%02X%02X%02X" % (state.alpha, rgb[0], rgb[1], rgb[2])
        entry = result["keys"].setdefault(key, {"fill": 0, "stroke": 0})
        entry[kind] += 1

    for operands, operator in pikepdf.parse_content_stream(page):
        op = str(operator)
        if op == "INLINE IMAGE":
            result["inline_images"] += 1
            result["operators"].append(["BI", [bytes(operands[0].unparse()).hex()]])
            continue
        numbers = []
        for value in operands:
            try:
                numbers.append(float(value))
            except (TypeError, ValueError):
                numbers.append(None)
        if op not in COLOUR_OPS:
            result["operators"].append([op, [operand_text(v) for v in operands]])
        if op == "q":
            stack.append(state.copy())
        elif op == "Q":
            if stack:
                state = stack.pop()
        elif op in ("rg", "RG"):
            rgb = tuple(byte(n or 0) for n in numbers[-3:]) if len(numbers) >= 3 else None
            if op == "rg":
                state.fill_space_rgb, state.fill_rgb = True, rgb
            else:
                state.stroke_space_rgb, state.stroke_rgb = True, rgb
        elif op in ("g", "k"):
            state.fill_space_rgb, state.fill_rgb = False, None
        elif op in ("G", "K"):
            state.stroke_space_rgb, state.stroke_rgb = False, None
        elif op in ("cs", "CS"):
            is_rgb = bool(operands) and space_is_rgb(resources, str(operands[0]))
            rgb = (0, 0, 0) if is_rgb else None  # the space's initial colour
            if op == "cs":
                state.fill_space_rgb, state.fill_rgb = is_rgb, rgb
            else:
                state.stroke_space_rgb, state.stroke_rgb = is_rgb, rgb
        elif op in ("sc", "scn", "SC", "SCN"):
            fill = op in ("sc", "scn")
            is_rgb = state.fill_space_rgb if fill else state.stroke_space_rgb
            rgb = None
            if is_rgb and len(numbers) == 3 and None not in numbers:
                rgb = tuple(byte(n) for n in numbers)
            if fill:
                state.fill_rgb = rgb
            else:
                state.stroke_rgb = rgb
        elif op == "gs" and operands:
            entry = states.get(str(operands[0])) if states is not None else None
            if entry is not None and "/ca" in entry:
                state.alpha = byte(entry.ca)
        elif op == "Tr" and numbers and numbers[0] is not None:
            state.render_mode = int(numbers[0])
        elif op == "Do" and operands:
            xobject = xobjects.get(str(operands[0])) if xobjects is not None else None
            subtype = str(xobject.get("/Subtype", "")) if xobject is not None else ""
            result["images" if subtype == "/Image" else "forms"] += 1
        elif op == "sh":
            result["shadings"] += 1
        fills = op in FILLS
        strokes = op in STROKES
        if op in TEXT:
            fills = state.render_mode in (0, 2, 4, 6)
            strokes = state.render_mode in (1, 2, 5, 6)
        if not (op in FILLS or op in STROKES or op in TEXT):
            continue
        result["paint_ops"] += 1
        painted = False
        if fills and state.fill_rgb is not None:
            result["rgb_text_fills" if op in TEXT else "rgb_fills"] += 1
            count_key(state.fill_rgb, "fill")
            painted = True
        if strokes and state.stroke_rgb is not None:
            result["rgb_text_strokes" if op in TEXT else "rgb_strokes"] += 1
            count_key(state.stroke_rgb, "stroke")
            painted = True
        if painted:
            result["rgb_paints"] += 1
    return result


def converted(input_path, output_path):
    before, after = summarize(input_path), summarize(output_path)
    problems = []
    if after["rgb_paints"]:
        problems.append("output still paints RGB %d times: %s" % (after["rgb_paints"], sorted(after["keys"])))
    ops_in, ops_out = before["operators"], after["operators"]
    if ops_in != ops_out:
        at = next((i for i, (a, b) in enumerate(zip(ops_in, ops_out)) if a != b), min(len(ops_in), len(ops_out)))
        problems.append("non-colour operators differ at %d (of %d and %d): %s vs %s" % (
            at, len(ops_in), len(ops_out), ops_in[at:at + 1], ops_out[at:at + 1]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def spot(input_path, output_path, colour, ink):
    """Rewrites the colour operators that set `colour`; q/Q restore only
    colours set earlier, so the painting follows without tracking it."""
    pdf = pikepdf.open(input_path)
    page = pdf.pages[0]
    resources = inherited(page, "/Resources")
    target = tuple(int(colour.lstrip("#")[i:i + 2], 16) for i in (0, 2, 4))
    separation = pikepdf.Array([pikepdf.Name.Separation, pikepdf.Name("/" + ink), pikepdf.Name.DeviceCMYK,
                                pdf.make_indirect(pikepdf.Dictionary(
                                    FunctionType=2, Domain=[0, 1], C0=[0, 0, 0, 0], C1=[0, 1, 0, 0], N=1))])
    spaces = resources.get("/ColorSpace")
    if spaces is None:
        resources.ColorSpace = spaces = pikepdf.Dictionary()
    spaces["/TestSpot"] = separation
    # per side (fill, stroke): the space in force, whether it is RGB, and
    # whether the spot space displaced it, so a later sc/scn gets it back
    space, is_rgb, displaced = ["/DeviceGray"] * 2, [False] * 2, [False] * 2
    stack = []
    replaced = 0
    commands = []
    for operands, operator in pikepdf.parse_content_stream(page):
        op = str(operator)
        side = 1 if op in ("CS", "SC", "SCN", "RG", "G", "K") else 0
        if op == "q":
            stack.append((list(space), list(is_rgb), list(displaced)))
        elif op == "Q" and stack:
            space, is_rgb, displaced = stack.pop()
        elif op in ("cs", "CS") and operands:
            space[side], is_rgb[side] = str(operands[0]), space_is_rgb(resources, str(operands[0]))
            displaced[side] = False
        elif op in ("g", "G", "k", "K", "rg", "RG"):
            space[side] = {"g": "/DeviceGray", "k": "/DeviceCMYK", "r": "/DeviceRGB"}[op[0].lower()]
            is_rgb[side], displaced[side] = op in ("rg", "RG"), False
        setter = op in ("rg", "RG") or (op in ("sc", "scn", "SC", "SCN") and is_rgb[side])
        if setter and len(operands) == 3 and tuple(byte(float(v)) for v in operands) == target:
            commands.append(([pikepdf.Name("/TestSpot")], pikepdf.Operator("CS" if side else "cs")))
            commands.append(([1], pikepdf.Operator("SCN" if side else "scn")))
            displaced[side] = True
            replaced += 1
            continue
        if op in ("sc", "scn", "SC", "SCN") and displaced[side]:
            commands.append(([pikepdf.Name(space[side])], pikepdf.Operator("CS" if side else "cs")))
            displaced[side] = False
        commands.append((operands, operator))
    page.Contents = pdf.make_stream(pikepdf.unparse_content_stream(commands))
    pdf.save(output_path, static_id=True)
    print("%d colour operators replaced" % replaced)
    return 0 if replaced else 1


def main(argv):
    if len(argv) == 3 and argv[1] == "summary":
        print(json.dumps(summarize(argv[2]), indent=1, sort_keys=True))
        return 0
    if len(argv) == 4 and argv[1] == "converted":
        return converted(argv[2], argv[3])
    if len(argv) == 6 and argv[1] == "spot":
        return spot(argv[2], argv[3], argv[4], argv[5])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
