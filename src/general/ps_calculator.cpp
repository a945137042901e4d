// A PostScript calculator: numbers, booleans, arithmetic, comparison,
// bitwise and stack operators, if and ifelse.
#include "general/ps_calculator.h"

#include <cmath>
#include <cstring>
#include <string>

#include "text/number_reading.h"

namespace tint {

namespace {

// Turns calculator text into a flat list of steps and runs that list on a stack of doubles.
// compile goes through parseBlock, which calls itself for nested blocks and appends to steps_; run
// only reads steps_, so one compiled program can be evaluated many times. Conditionals become
// jumps whose targets are filled in once the block they skip has been parsed. Those targets lie
// ahead of the jump, so a run ends after at most one pass over the list. run is meant to follow a
// compile that returned true.
enum Code : uint8_t {
    Push,
    True,
    False,
    Abs,
    Add,
    Atan,
    Ceiling,
    Cos,
    Cvi,
    Cvr,
    Div,
    Exp,
    Floor,
    Idiv,
    Ln,
    Log,
    Mod,
    Mul,
    Neg,
    Round,
    Sin,
    Sqrt,
    Sub,
    Truncate,
    And,
    Bitshift,
    Eq,
    Ge,
    Gt,
    Le,
    Lt,
    Ne,
    Not,
    Or,
    Xor,
    Copy,
    Dup,
    Exch,
    Index,
    Pop,
    Roll,
    JumpIfFalse,  // `if` and the first branch of `ifelse`
    Jump,         // past the second branch of `ifelse`
};

struct Name {
    const char* word;
    Code code;
};
// `if` and `ifelse` are absent because parseBlock accepts them only right behind a block; a bare
// one is an unknown word and fails the compile. A new operator needs a Code, an entry here and its
// handling in run.
constexpr Name kNames[] = {
    {"abs", Abs},
    {"add", Add},
    {"atan", Atan},
    {"ceiling", Ceiling},
    {"cos", Cos},
    {"cvi", Cvi},
    {"cvr", Cvr},
    {"div", Div},
    {"exp", Exp},
    {"floor", Floor},
    {"idiv", Idiv},
    {"ln", Ln},
    {"log", Log},
    {"mod", Mod},
    {"mul", Mul},
    {"neg", Neg},
    {"round", Round},
    {"sin", Sin},
    {"sqrt", Sqrt},
    {"sub", Sub},
    {"truncate", Truncate},
    {"and", And},
    {"bitshift", Bitshift},
    {"eq", Eq},
    {"ge", Ge},
    {"gt", Gt},
    {"le", Le},
    {"lt", Lt},
    {"ne", Ne},
    {"not", Not},
    {"or", Or},
    {"xor", Xor},
    {"copy", Copy},
    {"dup", Dup},
    {"exch", Exch},
    {"index", Index},
    {"pop", Pop},
    {"roll", Roll},
    {"true", True},
    {"false", False},
};

// Sizes both the operand stack and the scratch array of roll. These are fixed arrays, so whatever
// makes the stack grow has to test this limit before it writes.
constexpr size_t kMaxStack = 100;
// Tested before each token, the closing brace included, so a program that compiles holds at most
// 65536 steps and its step indices fit the int32_t jump field.
constexpr size_t kMaxSteps = 1 << 16;
// The outermost block has depth 0, so 32 more levels can nest inside it. The limit bounds the
// recursion of parseBlock.
constexpr int kMaxDepth = 32;

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Stops on the first character that counts or at text.size(), never beyond it, so callers can take
// substr(at, n) without an exception. A comment ends before its line break, which the next round
// skips as space.
void skipSpace(std::string_view text, size_t& at) {
    while (at < text.size()) {
        if (isSpace(text[at])) {
            ++at;
        } else if (text[at] == '%') {
            while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
        } else {
            break;
        }
    }
}

}  // namespace

// On failure steps_ may hold the part parsed so far, so the result has to be checked before run is
// called.
bool PsCalculator::compile(std::string_view program) {
    steps_.clear();
    size_t at = 0;
    skipSpace(program, at);
    if (at >= program.size() || program[at] != '{') return false;
    ++at;
    if (!parseBlock(program, at, 0)) return false;
    skipSpace(program, at);
    // Only spaces and comments may follow the closing brace; further text fails the compile.
    return at == program.size();
}

// Reads up to the '}' that closes the block (consumed).
bool PsCalculator::parseBlock(std::string_view text, size_t& at, int depth) {
    if (depth > kMaxDepth) return false;
    for (;;) {
        skipSpace(text, at);
        if (at >= text.size() || steps_.size() > kMaxSteps) return false;
        char c = text[at];
        if (c == '}') {
            ++at;
            return true;
        }
        if (c == '{') {
            // { a } if   or   { a } { b } ifelse
            ++at;
            // Kept as an index because later push_backs may move the steps and would leave a
            // reference dangling.
            size_t branch = steps_.size();
            steps_.push_back({JumpIfFalse});
            if (!parseBlock(text, at, depth + 1)) return false;
            skipSpace(text, at);
            if (at < text.size() && text[at] == '{') {
                ++at;
                size_t jump = steps_.size();
                steps_.push_back({Jump});
                // A false condition lands behind the Jump, on the second block. For a program of
                // just { 1 } { 2 } ifelse, step 0 is JumpIfFalse to 3, step 1 pushes 1, step 2 is
                // Jump to 4, and step 3 pushes 2.
                steps_[branch].jump = static_cast<int32_t>(steps_.size());
                if (!parseBlock(text, at, depth + 1)) return false;
                steps_[jump].jump = static_cast<int32_t>(steps_.size());
                skipSpace(text, at);
                if (text.substr(at, 6) != "ifelse") return false;
                at += 6;
            } else {
                steps_[branch].jump = static_cast<int32_t>(steps_.size());
                // "if" is also the start of "ifelse", so a single block followed by `ifelse` has
                // to be refused explicitly.
                if (text.substr(at, 2) != "if" || text.substr(at, 6) == "ifelse") return false;
                at += 2;
            }
            continue;
        }
        size_t end = at;
        // Braces and '%' end a word without a space, so "2{" gives the word 2 and then a block.
        // The word has at least one character, since spaces, comments and braces were dealt with
        // above.
        while (end < text.size() && !isSpace(text[end]) && text[end] != '{' && text[end] != '}' &&
               text[end] != '%')
            ++end;
        std::string_view word = text.substr(at, end - at);
        at = end;
        double number = 0;
        // Numbers are tried before the operator names; a word that is neither fails the whole
        // program.
        if (readPdfReal(word, number)) {
            steps_.push_back({Push, number});
            continue;
        }
        bool known = false;
        for (const Name& name : kNames)
            if (word == name.word) {
                steps_.push_back({name.code});
                known = true;
                break;
            }
        if (!known) return false;
    }
}

// Writes `outputs` only after the program has ended with enough values, so a failed run leaves
// them as they were.
bool PsCalculator::run(const double* inputs, size_t inputCount, double* outputs,
                       size_t outputCount) const {
    // Booleans are kept as numbers; the program's operators say which they are.
    double stack[kMaxStack];
    size_t top = 0;
    if (inputCount > kMaxStack) return false;
    for (size_t i = 0; i < inputCount; ++i) stack[top++] = inputs[i];
    auto need = [&](size_t n) { return top >= n; };
    for (size_t pc = 0; pc < steps_.size();) {
        const Step& step = steps_[pc++];
        double a = 0, b = 0;
        switch (step.op) {
            case Push:
            case True:
            case False:
                if (top >= kMaxStack) return false;
                stack[top++] = step.op == Push ? step.value : step.op == True ? 1.0 : 0.0;
                continue;
            case JumpIfFalse:
                if (!need(1)) return false;
                // The condition is popped whichever way the branch goes. Zero is false, anything
                // else falls through into the first block.
                if (stack[--top] == 0.0) pc = static_cast<size_t>(step.jump);
                continue;
            case Jump:
                pc = static_cast<size_t>(step.jump);
                continue;
            case Dup:
                if (!need(1) || top >= kMaxStack) return false;
                stack[top] = stack[top - 1];
                ++top;
                continue;
            case Pop:
                if (!need(1)) return false;
                --top;
                continue;
            case Exch:
                if (!need(2)) return false;
                std::swap(stack[top - 1], stack[top - 2]);
                continue;
            case Copy: {
                if (!need(1)) return false;
                double n = stack[--top];
                // The count itself is already popped, so it is not part of `top`. Written as !(n
                // >= 0), the test also rejects NaN, and infinity fails the second one, so the
                // conversion to size_t below sees only small values.
                if (!(n >= 0) || n > double(top) || top + size_t(n) > kMaxStack) return false;
                size_t count = size_t(n);
                for (size_t i = 0; i < count; ++i) stack[top + i] = stack[top - count + i];
                top += count;
                continue;
            }
            case Index: {
                if (!need(1)) return false;
                double n = stack[--top];
                if (!(n >= 0) || n >= double(top)) return false;
                // Overwrites the slot the index was popped from, so no room test is needed. Index
                // 0 repeats the top value, and n must stay below `top`.
                stack[top] = stack[top - 1 - size_t(n)];
                ++top;
                continue;
            }
            case Roll: {
                if (!need(2)) return false;
                double j = stack[--top];
                double n = stack[--top];
                // fmod of an infinite shift is NaN, which has no integer value, hence the test on
                // j.
                if (!(n >= 0) || n > double(top) || !std::isfinite(j)) return false;
                size_t count = size_t(n);
                if (count == 0) continue;
                // Reduced modulo count while still a double, so a huge j cannot overflow the
                // integer, then made non-negative. Positive shifts move values towards the top: a
                // b c with n 3 and j 1 becomes c a b; j -1 becomes shift 2 and gives b c a.
                long long shift = static_cast<long long>(std::fmod(j, double(count)));
                if (shift < 0) shift += static_cast<long long>(count);
                double moved[kMaxStack];
                for (size_t i = 0; i < count; ++i)
                    moved[(i + size_t(shift)) % count] = stack[top - count + i];
                std::memcpy(stack + top - count, moved, count * sizeof(double));
                continue;
            }
            // The cases above end in continue or return; only the operators that compute a value
            // from one or two operands go on below.
            default:
                break;
        }
        // One-operand operators.
        if (step.op == Abs || step.op == Ceiling || step.op == Cos || step.op == Cvi ||
            step.op == Cvr || step.op == Floor || step.op == Ln || step.op == Log ||
            step.op == Neg || step.op == Round || step.op == Sin || step.op == Sqrt ||
            step.op == Truncate || step.op == Not) {
            // The result replaces its operand in place, so the stack depth stays the same.
            if (!need(1)) return false;
            a = stack[top - 1];
            double r = 0;
            switch (step.op) {
                case Abs:
                    r = std::fabs(a);
                    break;
                case Ceiling:
                    r = std::ceil(a);
                    break;
                case Cos:
                    r = std::cos(a * M_PI / 180.0);
                    break;
                case Cvi:
                case Truncate:
                    r = std::trunc(a);
                    break;
                case Cvr:
                    r = a;
                    break;
                case Floor:
                    r = std::floor(a);
                    break;
                case Ln:
                    r = std::log(a);
                    break;
                case Log:
                    r = std::log10(a);
                    break;
                case Neg:
                    r = -a;
                    break;
                case Round:
                    // Halves go up, unlike std::round, which moves them away from zero: -2.5 gives
                    // -2, not -3.
                    r = std::floor(a + 0.5);
                    break;
                case Sin:
                    r = std::sin(a * M_PI / 180.0);
                    break;
                case Sqrt:
                    r = std::sqrt(a);
                    break;
                // Booleans are 0 and 1; integers flip every bit.
                default:
                    r = (a == 0.0 || a == 1.0) ? 1.0 - a : double(~static_cast<long long>(a));
                    break;
            }
            stack[top - 1] = r;
            continue;
        }
        if (!need(2)) return false;
        // The top value is the second operand, and the result overwrites the first: 7 2 sub has a
        // = 7 and b = 2 and leaves 5.
        b = stack[--top];
        a = stack[top - 1];
        double r = 0;
        long long ia = static_cast<long long>(std::isfinite(a) ? a : 0);
        long long ib = static_cast<long long>(std::isfinite(b) ? b : 0);
        switch (step.op) {
            case Add:
                r = a + b;
                break;
            case Atan: {
                // atan2 gives -180 to 180 degrees, and negative angles are moved up a full turn:
                // -1 0 atan is -90, so 270.
                double degrees = std::atan2(a, b) * 180.0 / M_PI;
                r = degrees < 0 ? degrees + 360.0 : degrees;
                break;
            }
            case Div:
                r = a / b;
                break;
            case Exp:
                r = std::pow(a, b);
                break;
            case Idiv:
                // Integer division by zero is undefined in C++, so the run fails. The operands are
                // truncated first, so a divisor of 0.4 fails too.
                if (ib == 0) return false;
                r = double(ia / ib);
                break;
            case Mod:
                if (ib == 0) return false;
                r = double(ia % ib);
                break;
            case Mul:
                r = a * b;
                break;
            case Sub:
                r = a - b;
                break;
            case And:
                r = double(ia & ib);
                break;
            case Or:
                r = double(ia | ib);
                break;
            case Xor:
                r = double(ia ^ ib);
                break;
            case Bitshift:
                // Shifting a 64-bit value by 64 or more is undefined, so larger counts give 0
                // directly. Positive counts shift left, through unsigned to avoid signed overflow;
                // negative ones shift right, so 8 with -1 gives 4.
                if (ib > 63 || ib < -63)
                    r = 0;
                else
                    r = ib >= 0 ? double(static_cast<long long>(static_cast<unsigned long long>(ia)
                                                                << ib))
                                : double(ia >> -ib);
                break;
            case Eq:
                r = a == b;
                break;
            case Ge:
                r = a >= b;
                break;
            case Gt:
                r = a > b;
                break;
            case Le:
                r = a <= b;
                break;
            case Lt:
                r = a < b;
                break;
            case Ne:
                r = a != b;
                break;
            // Reached only by a code that has no case, so an operator added to the table but not
            // here makes the run fail.
            default:
                return false;
        }
        stack[top - 1] = r;
    }
    // The results are the topmost values, deepest first: with 3 4 5 on the stack and two outputs,
    // they are 4 and 5. Values below them are ignored.
    if (top < outputCount) return false;
    for (size_t i = 0; i < outputCount; ++i) outputs[i] = stack[top - outputCount + i];
    return true;
}

}  // namespace tint
