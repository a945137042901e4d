// PDF functions as shadings use them: the calculator's programs and
// failures, each function type read and evaluated, and the CMYK sampling
// that stays within 1/255 of converting at each point.
#include "general/pdf_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <qpdf/QPDF.hh>

#include "general/function_sampling.h"
#include "general/ps_calculator.h"
#include "policy/color_operators.h"

using namespace tint;

namespace {

// Tables of small PDF functions are run and compared with results worked out by hand, from
// calculator programs alone to whole function objects read through qpdf. In both tables an empty
// list of outputs marks a case that must be refused, so each test body branches on it before it
// compares numbers. The last tests sample a colour function into CMYK and, for a function whose
// inks bend, interpolate between the samples to measure the largest error against direct
// conversion.
struct CalculatorCase {
    const char* name;
    const char* program;
    std::vector<double> inputs;
    std::vector<double> outputs;  // empty: compiling or running fails
};

class CalculatorTable : public testing::TestWithParam<CalculatorCase> {};

TEST_P(CalculatorTable, RunsOrRefuses) {
    const CalculatorCase& c = GetParam();
    PsCalculator calculator;
    // A case that must fail still asks for one value. That is what makes "{ pop }" on one input
    // fail: it leaves nothing on the stack to return.
    std::vector<double> out(c.outputs.empty() ? 1 : c.outputs.size());
    // The program runs only if it compiled. A refusal at either stage gives false, so the table
    // does not tell which of the two refused.
    bool ok = calculator.compile(c.program) &&
              calculator.run(c.inputs.data(), c.inputs.size(), out.data(), out.size());
    if (c.outputs.empty()) {
        EXPECT_FALSE(ok);
        return;
    }
    ASSERT_TRUE(ok);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.outputs[i], 1e-9) << i;
}

// Outputs are listed from the bottom of the stack up. StackOperators, from 1 2: dup gives 1 2 2,
// "3 1 roll" gives 2 1 2, exch gives 2 2 1, and the two values copied are popped again.
// NestedBranches, from 0.3: the copy is below 0.5, so the inner test runs on 0.3 itself, which is
// not below 0.25, and leaves 2. BooleansAndNot shows that false is returned as the number 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalculatorTable,
    testing::Values(
        CalculatorCase{"Empty", "{ }", {0.25}, {0.25}},
        CalculatorCase{"Arithmetic", "{ 2 mul 1 add 3 div neg abs }", {1}, {1}},
        CalculatorCase{"StackOperators", "{ dup 3 1 roll exch 2 copy pop pop }", {1, 2}, {2, 2, 1}},
        CalculatorCase{"Index", "{ 1 index }", {5, 6}, {5, 6, 5}},
        CalculatorCase{"RollBackwards", "{ 3 -1 roll }", {1, 2, 3}, {2, 3, 1}},
        CalculatorCase{"IfTaken", "{ dup 0.5 gt { pop 1 } if }", {0.7}, {1}},
        CalculatorCase{"IfNotTaken", "{ dup 0.5 gt { pop 1 } if }", {0.3}, {0.3}},
        CalculatorCase{"IfElse", "{ 0.5 lt { 0 } { 1 } ifelse }", {0.7}, {1}},
        CalculatorCase{"NestedBranches",
                       "{ dup 0.5 lt { 0.25 lt { 1 } { 2 } ifelse } { pop 3 } ifelse }",
                       {0.3},
                       {2}},
        CalculatorCase{"DegreesAndIntegers",
                       "{ 90 sin 180 cos 7 2 idiv 7 2 mod 1 3 bitshift }",
                       {},
                       {1, -1, 3, 1, 8}},
        CalculatorCase{"BooleansAndNot", "{ true not false or }", {}, {0}},
        CalculatorCase{"Comment", "{ % a comment\n 1 add }", {1}, {2}},
        // What a reader must refuse rather than guess at.
        CalculatorCase{"UnknownOperator", "{ 1 foo }", {0}, {}},
        CalculatorCase{"NoBraces", "1 add", {0}, {}},
        CalculatorCase{"Unclosed", "{ 1 add", {0}, {}},
        CalculatorCase{"TextAfterTheProgram", "{ 1 add } 2", {0}, {}},
        CalculatorCase{"IfWithoutIf", "{ { 1 } }", {0}, {}},
        CalculatorCase{"StackUnderflow", "{ add }", {}, {}},
        CalculatorCase{"StackOverflow",
                       "{ 0 1 1 100 { } if dup dup dup dup dup dup dup dup dup dup "
                       "dup dup dup dup dup dup dup dup dup dup dup dup dup dup dup "
                       "dup dup dup dup dup dup dup dup dup dup dup dup dup dup dup "
                       "dup dup dup dup dup dup dup dup dup dup dup dup dup dup dup "
                       "dup dup dup dup dup dup dup dup dup dup dup dup dup dup dup "
                       "dup dup dup dup dup dup dup dup dup dup dup dup dup dup dup "
                       "dup dup dup dup dup dup dup dup dup dup dup dup dup dup dup }",
                       {},
                       {}},
        CalculatorCase{"DivisionOfIntegersByZero", "{ 1 0 idiv }", {}, {}},
        CalculatorCase{"TooFewOutputs", "{ pop }", {1}, {}},
        CalculatorCase{"IndexPastTheStack", "{ 5 index }", {1}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Calculator, RefusesBranchesNestedDeeperThanItReads) {
    std::string program = "{ ";
    // Forty levels, each with its own condition and, in the next loop, its own closing brace and
    // if. The program is balanced, so its depth is the only thing left to refuse. One level would
    // read "{ 1 { } if }".
    for (int i = 0; i < 40; ++i) program += "1 { ";
    for (int i = 0; i < 40; ++i) program += "} if ";
    program += "}";
    EXPECT_FALSE(PsCalculator().compile(program));
}

struct FunctionCase {
    const char* name;
    const char* object;  // a function dictionary; `data` makes it a stream
    std::string data;
    // The single input value. Cases that are refused when read never use it, which is why one with
    // a two-input domain can stand in the same table.
    double at;
    std::vector<double> outputs;  // empty: reading fails with an error
};

class FunctionTable : public testing::TestWithParam<FunctionCase> {};

TEST_P(FunctionTable, ReadsAndEvaluates) {
    const FunctionCase& c = GetParam();
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle object = QPDFObjectHandle::parse(c.object);
    // Sampled and calculator functions keep their samples or program in stream data, while the
    // other types are plain dictionaries. Data left empty therefore also decides which kind of
    // object is read.
    if (!c.data.empty()) {
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, c.data);
        // The new stream already has a dictionary of its own, so the parsed entries are copied
        // into it one at a time.
        for (const std::string& key : object.getKeys())
            stream.getDict().replaceKey(key, object.getKey(key));
        object = stream;
    }
    std::string error;
    std::unique_ptr<PdfFunction> function = PdfFunction::read(object, error);
    // A refusal has to give both signs, no function and a message, since callers report the text.
    if (c.outputs.empty()) {
        EXPECT_EQ(function, nullptr);
        EXPECT_FALSE(error.empty());
        return;
    }
    ASSERT_NE(function, nullptr) << error;
    // This stops the test before evaluate, which is given a bare pointer and no length: the buffer
    // is sized from the expected outputs, and a function with more of them would write past its
    // end.
    ASSERT_EQ(function->outputs(), c.outputs.size());
    std::vector<double> out(c.outputs.size());
    // One double is passed as the input, so a case that gets this far must have a domain of one
    // input.
    ASSERT_TRUE(function->evaluate(&c.at, out.data()));
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.outputs[i], 1e-6) << i;
}

// At 0.75 the input lies in the second part, 0.5 to 1. Halfway through it, the reversed encoding 1
// to 0 gives 0.5, and the exponent 2 makes that 0.25.
const char* kStitch =
    "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 1 0] /Functions [ << "
    "/FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> << /FunctionType 2 /Domain [0 1] "
    "/C0 [0] /C1 [1] /N 2 >> ] >>";

// SampledInterpolates: 0.75 times the 2 steps between 3 samples is position 1.5.
// SampledWithDecode: bytes 0 and 255 decode to 1 and 0, so a quarter of the way is 0.75. Both
// strings are given a length because they hold zero bytes, where a plain literal would be cut.
// CalculatorClipsToItsRange: 2 * 0.75 = 1.5 is cut to 1. SampledDataTooShort needs 3 * 3 = 9 bytes
// and has 3. StitchingBoundsDisagree has two bounds where two functions need one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionTable,
    testing::Values(
        // Three samples of three outputs, halfway between the last two.
        FunctionCase{"SampledInterpolates",
                     "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [3] "
                     "/BitsPerSample 8 >>",
                     std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff", 9),
                     0.75,
                     {0, 0.5, 0.5}},
        FunctionCase{"SampledWithDecode",
                     "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Decode [1 0] /Size [2] "
                     "/BitsPerSample 8 >>",
                     std::string("\x00\xff", 2),
                     0.25,
                     {0.75}},
        FunctionCase{"ExponentialClipsItsInput",
                     "<< /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 0] /N 2 >>",
                     "",
                     2.0,
                     {1, 0}},
        FunctionCase{"StitchingEncodesEachPart", kStitch, "", 0.75, {0.25}},
        FunctionCase{"CalculatorClipsToItsRange",
                     "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1] >>",
                     "{ dup 2 mul }",
                     0.75,
                     {0.75, 1}},
        FunctionCase{"SampledDataTooShort",
                     "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [3] "
                     "/BitsPerSample 8 >>",
                     "abc",
                     0,
                     {}},
        FunctionCase{"SampledTooManySamples",
                     "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [100000 100000] "
                     "/BitsPerSample 8 >>",
                     "abc",
                     0,
                     {}},
        FunctionCase{"SampledOddBits",
                     "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 7 >>",
                     "ab",
                     0,
                     {}},
        FunctionCase{"NoDomain", "<< /FunctionType 2 /C0 [0] /C1 [1] /N 1 >>", "", 0, {}},
        FunctionCase{"UnknownType", "<< /FunctionType 1 /Domain [0 1] >>", "", 0, {}},
        FunctionCase{"StitchingBoundsDisagree",
                     "<< /FunctionType 3 /Domain [0 1] /Bounds [0.2 0.5] /Encode [0 1 0 1] "
                     "/Functions [ << /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 "
                     "/Domain [0 1] /N 1 >> ] >>",
                     "",
                     0,
                     {}},
        FunctionCase{
            "CalculatorWithoutRange", "<< /FunctionType 4 /Domain [0 1] >>", "{ }", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FunctionNesting, StitchingFunctionsThatNestWithoutEndAreRefused) {
    QPDF pdf;
    pdf.emptyPDF();
    // Made indirect so that it can be put into its own /Functions array in place of the null.
    // Bounds and encoding are right for one function, which leaves the endless nesting as the
    // reason to refuse.
    QPDFObjectHandle outer = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [null] >>"));
    outer.getKey("/Functions").setArrayItem(0, outer);
    std::string error;
    EXPECT_EQ(PdfFunction::read(outer, error), nullptr);
    EXPECT_NE(error.find("nest"), std::string::npos) << error;
}

// The converted samples, interpolated as a reader does, against converting
// the colour at points between them.
double worstBetween(const CmykSamples& samples, const RgbAt& rgb) {
    // Handles one input only and needs at least two samples: with fewer, n - 2 below would wrap
    // round.
    const size_t n = samples.size[0];
    // A sample is 8 bytes, four inks of two bytes each with the high byte first. Bytes 128 and 0
    // are 32768 / 65535, just over a half.
    auto ink = [&](size_t i, int c) {
        const unsigned char* at =
            reinterpret_cast<const unsigned char*>(samples.data.data()) + 8 * i + 2 * c;
        return (at[0] * 256 + at[1]) / 65535.0;
    };
    double worst = 0;
    // 9973 is prime, so apart from the two ends a test point falls on a sample only if n - 1 is a
    // multiple of it. The errors measured are therefore those between samples, where interpolation
    // can go wrong.
    for (int step = 0; step <= 9973; ++step) {
        double x = step / 9973.0;
        double position = x * double(n - 1);
        // The lower neighbour is held at n - 2 so that low + 1 exists at the end of the range. At
        // x = 1 with n = 5, position is 4, low is 3 and t is 1, which gives the last sample
        // exactly.
        size_t low = std::min(static_cast<size_t>(position), n - 2);
        double t = position - double(low);
        double colour[3];
        rgb(&x, colour);
        // The comparison converts with cmykFractions directly, so it fits only samples that were
        // made with kFormula.
        std::array<double, 4> exact = cmykFractions(colour[0], colour[1], colour[2]);
        for (int c = 0; c < 4; ++c)
            worst = std::fmax(
                worst, std::fabs(ink(low, c) + t * (ink(low + 1, c) - ink(low, c)) - exact[c]));
    }
    return worst;
}

// The conversion without a profile.
const CmykAt kFormula = [](const double* rgb) { return cmykFractions(rgb[0], rgb[1], rgb[2]); };

TEST(CmykSampling, StaysWithinALevelOfConvertingAtEachPoint) {
    // Grey to red and on to blue: black and the inks bend where the
    // largest component changes.
    RgbAt bent = [](const double* x, double* rgb) {
        double t = x[0];
        // The halves meet at t = 0.5 in pure red: 0.2 + 0.8 = 1, and 0.2 - 0.2 = 0 for the others.
        // From there red falls as blue rises, and at t = 0.75 both are 0.5 and blue becomes the
        // largest.
        rgb[0] = t < 0.5 ? 0.2 + 1.6 * t : 1.0 - 2 * (t - 0.5);
        rgb[1] = t < 0.5 ? 0.2 - 0.4 * t : 0.0;
        rgb[2] = t < 0.5 ? 0.2 - 0.4 * t : 2 * (t - 0.5);
        return true;
    };
    CmykSamples samples;
    ASSERT_TRUE(sampleCmyk(bent, kFormula, {0, 1}, {2}, 16384, samples));
    // The sampling is given 2 points, so a larger size shows that it added some where the inks
    // bend.
    EXPECT_GT(samples.size[0], 2u);
    EXPECT_LT(worstBetween(samples, bent), 1.0 / 255.0);
}

TEST(CmykSampling, AColourLinearInInkKeepsItsOwnGrid) {
    // Red stays full: the conversion is linear, so the function's own four
    // samples are exact and nothing is added.
    RgbAt linear = [](const double* x, double* rgb) {
        rgb[0] = 1;
        rgb[1] = x[0];
        rgb[2] = 1 - x[0];
        return true;
    };
    CmykSamples samples;
    ASSERT_TRUE(sampleCmyk(linear, kFormula, {0, 1}, {4}, 16384, samples));
    EXPECT_EQ(samples.size, std::vector<size_t>{4});
    // Four samples of four inks at two bytes each, 32 bytes in all.
    EXPECT_EQ(samples.data.size(), 4u * 8u);
}

TEST(CmykSampling, AFunctionThatFailsFailsTheSampling) {
    // Works below 0.5 and fails from there on, so the failure lies among points that succeed and
    // must still fail the whole sampling.
    RgbAt failing = [](const double* x, double*) { return x[0] < 0.5; };
    CmykSamples samples;
    EXPECT_FALSE(sampleCmyk(failing, kFormula, {0, 1}, {64}, 16384, samples));
}

}  // namespace
