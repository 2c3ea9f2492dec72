// The filters' VHDL. Each filter is a direct-form IIR filter in its own floating-point format
// with one multiplier and one adder shared by all taps. A store to the filter's port strobes
// <name>_out_irq; the filter then computes one step per rising edge of its divided clock
// (2N steps after a start edge) and shows the result on <name>_in:
//
//   step 0        y<N> := 0, y<N-1> := the previous output
//   step 2I-1     y<N> += b[N-I] * x<I>, x<I> := x<I+1>   (step 1 also loads x<N> := the input;
//                 with N = 2, x1 loads at step 2)
//   step 2I       y<N> += -a[N-I] * y<I>, y<I> := y<I+1>
//   step 2N-1     y<N> += b[0] * x<N>, end
//
// The number format, the converters and the arithmetic are those of CDataFilter but for the
// points noted there; the hardware sums the taps from h = N-1 down, the test run from h = 1 up.
#include <algorithm>
#include <cstdint>
#include <string>

#include "coprocessors/Cfilter.h"
#include "core/VhdlText.h"
#include "base/Coptions.h"
#include "ui/Lines.h"

namespace {

// The widths as the number model takes them, and the size within the record's arrays; for
// every record a dialog or a project file gives, these are the record's own values.
struct SShape {
    std::int32_t m, e, n, s;
};

// The width of the step counter: the bit length of 2N-1, the step at which work_end rises.
std::int32_t StepBits(std::int32_t n) {
    if (n == 1) return 1;
    if (n == 2) return 2;
    if (n >= 3 && n <= 4) return 3;
    if (n >= 5 && n <= 8) return 4;
    if (n >= 9 && n <= 16) return 5;
    return 6;
}

SShape ShapeOf(const SFilter& r) {
    SShape s;
    s.m = std::clamp(r.mantissaBits, 2, 32);
    s.e = std::clamp(r.exponentBits, 2, 32);
    s.n = r.Taps();
    s.s = StepBits(s.n);
    return s;
}

// The compile gives a filter without a name (empty or blanks) no port and goes on: its
// statements would read the port's signals, which do not exist, so it gets no VHDL either.
bool HasPort(const SFilter& r) {
    const std::string name = r.GetName();
    return std::any_of(name.begin(), name.end(), [](char c) { return c != ' '; });
}

std::string Lit(std::int32_t v, std::int32_t b) { return vhdl::FormatMagnitude(v, b); }
std::string Rng(std::int32_t h, std::int32_t l) { return vhdl::FormatRange(h, l); }
using vhdl::Num;

void WriteDeclarations(const SFilter& r, ui::Lines& memo) {
    const SShape sh = ShapeOf(r);
    const std::int32_t M = sh.m, E = sh.e, N = sh.n;
    CDataFilter::SetFormat(M, E);
    const std::string f = "filter" + r.GetName();
    const std::string vm = "std_logic_vector" + Rng(M - 2, 0);
    const std::string vm1 = "std_logic_vector" + Rng(M - 1, 0);
    const std::string ve = "std_logic_vector" + Rng(E - 1, 0);

    memo.Add("   signal " + f + "inm, " + f + "outm : " + vm + ";");
    memo.Add("   signal " + f + "inp : " + ve + ";");
    memo.Add("   signal " + f + "inz, " + f + "outz : std_logic;");
    memo.Add("   signal " + f + "addm1, " + f + "addm2, " + f + "addm3, " + f + "addm4, " + f + "addm5, " + f +
             "addm7, " + f + "addm : " + vm + ";");
    memo.Add("   signal " + f + "addm6, " + f + "addm61, " + f + "addm62, " + f + "addm8 : " + vm1 + ";");
    memo.Add("   signal " + f + "addp1, " + f + "addp2, " + f + "addp3, " + f + "addp : " + ve + ";");
    memo.Add("   signal " + f + "addpbm, " + f + "addz1, " + f + "addz2, " + f + "addz3, " + f + "addz4, " + f +
             "addz : std_logic;");
    memo.Add("   signal " + f + "mulm1 : std_logic_vector" + Rng(2 * M - 3, 0) + ";");
    memo.Add("   signal " + f + "mulmi1, " + f + "mulmi2, " + f + "mulm2, " + f + "mulm : " + vm + ";");
    memo.Add("   signal " + f + "mulpi1, " + f + "mulpi2, " + f + "mulp1, " + f + "mulp2, " + f + "mulp : " + ve +
             ";");
    memo.Add("   signal " + f + "mulzi1, " + f + "mulzi2, " + f + "mulz : std_logic;");

    for (std::int32_t i = 1; i <= N; ++i) {
        const CDataFilter& a = r.quantNegA[i - 1];
        const CDataFilter& b = r.quantB[i - 1];
        const std::string k = Num(i);
        memo.Add("   constant " + f + "am" + k + " : " + vm + " := " + a.FormatMantissa() + ";");
        memo.Add("   constant " + f + "az" + k + " : std_logic := " + a.FormatSign() + ";");
        memo.Add("   constant " + f + "ap" + k + " : " + ve + " := " + a.FormatExponent() + ";");
        memo.Add("   constant " + f + "bm" + k + " : " + vm + " := " + b.FormatMantissa() + ";");
        memo.Add("   constant " + f + "bz" + k + " : std_logic := " + b.FormatSign() + ";");
        memo.Add("   constant " + f + "bp" + k + " : " + ve + " := " + b.FormatExponent() + ";");
        memo.Add("   signal " + f + "xm" + k + ", " + f + "ym" + k + " : " + vm + ";");
        memo.Add("   signal " + f + "xz" + k + ", " + f + "yz" + k + " : std_logic;");
        memo.Add("   signal " + f + "xp" + k + ", " + f + "yp" + k + " : " + ve + ";");
    }

    memo.Add("   signal " + f + "beg, " + f + "work, " + f + "work_end : std_logic;");
    memo.Add("   signal " + f + "st : std_logic_vector" + Rng(sh.s - 1, 0) + ";");
}

// Input converter, output converter and adder.
void WriteConvertersAndAdder(const SFilter& r, std::int32_t W, ui::Lines& memo) {
    const SShape sh = ShapeOf(r);
    const std::int32_t M = sh.m, E = sh.e, N = sh.n;
    const std::string name = r.GetName();
    const std::string f = "filter" + name;
    const std::string n = Num(N);
    const std::string out = name + "_out", in = name + "_in";
    const std::string ym = f + "ym" + n, yp = f + "yp" + n, yz = f + "yz" + n;
    // A one-bit port is a std_logic, not a vector.
    const std::string outTop = W == 1 ? out : out + "(" + Num(W - 1) + ")";
    const std::string inTop = W == 1 ? in : in + "(" + Num(W - 1) + ")";

    memo.Add("--Filters" + f);

    // Input converter.
    memo.Add("  " + f + "inz <= " + outTop + ";");
    if (W >= M) {
        memo.Add("  with " + f + "inz select " + f + "inm <= " + out + Rng(M - 2, 0) + " when '0', ((not " + out +
                 Rng(M - 2, 0) + ")+" + Lit(1, M - 1) + ") when others;");
    } else if (W >= 2) {
        // With one value bit the slice is written (0 downto 0): a single bit would leave the
        // type of the concatenation, and so the "+", ambiguous.
        const std::string bits = W == 2 ? std::string("(0 downto 0)") : Rng(W - 2, 0);
        memo.Add("  with " + f + "inz select " + f + "inm <= " + Lit(0, M - W) + " & " + out + bits +
                 " when '0', ((" + Lit(0, M - W) + " & (not " + out + bits + "))+" + Lit(1, W - 1) +
                 ") when others;");
    } else {
        // One bit: no value bits, the negative sample -1 has the magnitude 1.
        memo.Add("  with " + f + "inz select " + f + "inm <= " + Lit(0, M - 1) + " when '0', " + Lit(1, M - 1) +
                 " when others;");
    }
    memo.Add("  with " + out + " select " + f + "inp <= (others=>'0') when " + Lit(0, W) + ", " + Lit(M - 1, E) +
             " when others;");

    // Output converter.
    memo.Add("  with " + yp + " select " + f + "outm <= " + ym + " when " + Lit(M - 1, E) + ", ");
    {
        std::string line = "    ";
        for (std::int32_t i = 1; i <= M - 2; ++i)
            line += Lit(0, i) + "&" + ym + Rng(M - 2, i) + " when " + Lit(M - 1 - i, E) + ", ";
        line += Lit(0, M - 1) + " when others;";
        memo.Add(line);
    }
    memo.Add("  with " + f + "outm select " + f + "outz <= '0' when " + Lit(0, M - 1) + ", " + yz + " when others;");
    if (W > M) {
        memo.Add("  with " + f + "outz select " + in + Rng(W - 2, 0) + " <= " + Lit(0, W - M) + " & " + f +
                 "outm when '0', ((not (" + Lit(0, W - M) + " & " + f + "outm))+ " + Lit(1, M - 1) +
                 ") when others;");
    } else if (W >= 3) {
        memo.Add("  with " + f + "outz select " + in + Rng(W - 2, 0) + " <= " + f + "outm" + Rng(W - 2, 0) +
                 " when '0', ((not " + f + "outm" + Rng(W - 2, 0) + ")+ " + Lit(1, W - 2) + ") when others;");
    } else if (W == 2) {
        // One value bit: its two's complement in one bit is the bit itself.
        memo.Add("  " + in + "(0) <= " + f + "outm(0);");
    }
    memo.Add("  " + inTop + " <= " + f + "outz;");

    // Adder: operand selection.
    const std::string mulm = f + "mulm", mulp = f + "mulp", mulz = f + "mulz";
    memo.Add("  " + f + "addpbm <= '1' when ((not " + mulp + "(" + Num(E - 1) + ")&" + mulp + ") > (not " + yp + "(" +
             Num(E - 1) + ") & " + yp + ")) else '0';");
    memo.Add("p_addin" + f + ": process (" + f + "addpbm, " + mulm + ", " + mulp + ", " + mulz + ", " + ym + ", " +
             yp + ", " + yz + ") begin");
    memo.Add("  if " + f + "addpbm = '1' then " + f + "addm1 <= " + mulm + "; " + f + "addp1 <= " + mulp + "; " + f +
             "addz1 <= " + mulz + ";");
    memo.Add("    " + f + "addm2 <= " + ym + "; " + f + "addp2 <= " + yp + "; " + f + "addz2 <= " + yz + ";");
    memo.Add("  else " + f + "addm2 <= " + mulm + "; " + f + "addp2 <= " + mulp + "; " + f + "addz2 <= " + mulz +
             ";");
    memo.Add("    " + f + "addm1 <= " + ym + "; " + f + "addp1 <= " + yp + "; " + f + "addz1 <= " + yz + ";");
    memo.Add("  end if;");
    memo.Add("end process;");

    // Adder: alignment.
    memo.Add("  " + f + "addp3 <= " + f + "addp1 - " + f + "addp2;");
    memo.Add("p_add1" + f + ": process (" + f + "addp3, " + f + "addm2) begin");
    memo.Add("  case " + f + "addp3 is");
    for (std::int32_t k = M - 2; k >= 1; --k)
        memo.Add("    when " + Lit(k, E) + " => " + f + "addm3 <= " + Lit(0, k) + " & " + f + "addm2" +
                 Rng(M - 2, k) + ";");
    memo.Add("    when " + Lit(0, E) + " => " + f + "addm3 <= " + f + "addm2;");
    memo.Add("    when others => " + f + "addm3 <= (others => '0');");
    memo.Add("    end case;");
    memo.Add("end process;");
    memo.Add("  " + f + "addz3 <= '0' when " + f + "addm3 = " + Lit(0, M - 1) + " else " + f + "addz2;");

    // Adder: sum.
    memo.Add("p_add2" + f + ": process (" + f + "addm1, " + f + "addm3, " + f + "addz1, " + f + "addz3) begin");
    memo.Add("  if " + f + "addm1 > " + f + "addm3 then " + f + "addm4 <= " + f + "addm1; " + f + "addm5 <= " + f +
             "addm3; " + f + "addz4 <= " + f + "addz1;");
    memo.Add("  else " + f + "addm4 <= " + f + "addm3; " + f + "addm5 <= " + f + "addm1; " + f + "addz4 <= " + f +
             "addz3; end if;");
    memo.Add("end process;");
    memo.Add("  " + f + "addm61 <= '0'&" + f + "addm4;");
    memo.Add("  " + f + "addm62 <= '0'&" + f + "addm5;");
    memo.Add("  " + f + "addm6 <= " + f + "addm61 + " + f + "addm62;");
    memo.Add("  " + f + "addm7 <= " + f + "addm4 - " + f + "addm5;");
    memo.Add("  " + f + "addm8 <= " + f + "addm6 when " + f + "addz1 = " + f + "addz3 else '0' & " + f + "addm7;");

    // Adder: zero and normalisation.
    const std::string m8 = f + "addm8", am = f + "addm", ap = f + "addp", ap1 = f + "addp1";
    memo.Add("p_add" + f + ": process (" + m8 + ", " + f + "addz4," + ap1 + ") begin");
    memo.Add("  if " + m8 + " = " + Lit(0, M - 1) + " then");
    memo.Add("    " + f + "addz <= '0';");
    memo.Add("    " + am + " <= (others => '0');");
    memo.Add("    " + ap + " <= (others => '0');");
    memo.Add("  else");
    memo.Add("    " + f + "addz <= " + f + "addz4;");
    memo.Add("    if " + m8 + "(" + Num(M - 1) + ") = '1' then " + am + " <= " + m8 + Rng(M - 1, 1) + "; " + ap +
             " <= " + ap1 + " + " + Lit(1, E) + ";");
    memo.Add("    else if " + m8 + "(" + Num(M - 2) + ") = '1' then " + am + " <= " + m8 + Rng(M - 2, 0) + "; " + ap +
             " <= " + ap1 + ";");
    for (std::int32_t g = M - 3; g >= 1; --g)
        memo.Add("    else if " + m8 + "(" + Num(g) + ") = '1' then " + am + " <= " + m8 + Rng(g, 0) + "&" +
                 Lit(0, M - 2 - g) + "; " + ap + " <= " + ap1 + " - " + Lit(M - 2 - g, E) + ";");
    memo.Add("    else " + am + " <= " + m8 + "(0)&" + Lit(0, M - 2) + "; " + ap + " <= " + ap1 + " - " +
             Lit(M - 2, E) + ";");
    {
        std::string line = "    ";
        for (std::int32_t k = 0; k < M - 1; ++k) line += "end if; ";
        memo.Add(line);
    }
    memo.Add("  end if;");
    memo.Add("end process;");
}

// One history register's process: loads register <I> from register <I+1> (x<N> from the
// input converter) at the given step.
void WriteHistory(const std::string& f, const std::string& clk, char xy, std::int32_t i, const std::string& src,
                  const std::string& step, ui::Lines& memo) {
    const std::string k = Num(i);
    const std::string m = f + xy + "m", p = f + xy + "p", z = f + xy + "z";
    // The tap number comes after a separator: "a" with tap 11 and "a1" with tap 1 would collide.
    memo.Add(std::string("p_reg") + xy + f + "_" + k + ": process (" + clk + ", tv_rst) begin");
    memo.Add("  if tv_rst = '1' then " + m + k + " <= (others=>'0'); " + p + k + " <= (others=>'0'); " + z + k +
             " <= '0';");
    memo.Add("  else if " + clk + " = '1' and " + clk + "'event then if " + f + "work='1' and " + f + "st=" + step +
             " then");
    if (src.empty()) {
        const std::string s = Num(i + 1);
        memo.Add("    " + m + k + " <= " + m + s + "; " + p + k + " <= " + p + s + "; " + z + k + " <= " + z + s +
                 ";");
    } else {
        memo.Add(src);
    }
    memo.Add("  end if; end if; end if;");
    memo.Add("end process;");
}

// Operand select, multiplier, history registers and control.
void WriteMultiplierAndControl(const SFilter& r, ui::Lines& memo) {
    const SShape sh = ShapeOf(r);
    const std::int32_t M = sh.m, E = sh.e, N = sh.n, S = sh.s;
    const std::string name = r.GetName();
    const std::string f = "filter" + name;
    const std::string clk = "tv_clk_" + r.GetFreq();
    const std::string n = Num(N);

    // Operand select.
    {
        std::string line = "p_mulin" + f + ": process (";
        for (std::int32_t i = 1; i <= N; ++i) {
            const std::string k = Num(i);
            line += f + "xm" + k + ", " + f + "xp" + k + ", " + f + "xz" + k + ", " + f + "ym" + k + ", " + f + "yp" +
                    k + ", " + f + "yz" + k + ", ";
        }
        line += f + "st) begin";
        memo.Add(line);
    }
    memo.Add("  case " + f + "st is");
    for (std::int32_t i = 1; i <= N - 1; ++i) {
        const std::string k = Num(i), c = Num(N - i + 1);
        memo.Add("    when " + Lit(2 * i - 1, S) + " => " + f + "mulmi1 <= " + f + "bm" + c + "; " + f +
                 "mulpi1 <=" + f + "bp" + c + "; " + f + "mulzi1 <= " + f + "bz" + c + "; " + f + "mulmi2 <= " + f +
                 "xm" + k + "; " + f + "mulpi2 <= " + f + "xp" + k + "; " + f + "mulzi2 <= " + f + "xz" + k + ";");
        memo.Add("    when " + Lit(2 * i, S) + " => " + f + "mulmi1 <= " + f + "am" + c + "; " + f + "mulpi1 <= " + f +
                 "ap" + c + "; " + f + "mulzi1 <= " + f + "az" + c + "; " + f + "mulmi2 <= " + f + "ym" + k + "; " +
                 f + "mulpi2 <= " + f + "yp" + k + "; " + f + "mulzi2 <= " + f + "yz" + k + ";");
    }
    memo.Add("    when others => " + f + "mulmi1 <= " + f + "bm1; " + f + "mulpi1 <= " + f + "bp1; " + f +
             "mulzi1 <= " + f + "bz1; " + f + "mulmi2 <= " + f + "xm" + n + "; " + f + "mulpi2 <= " + f + "xp" + n +
             "; " + f + "mulzi2 <= " + f + "xz" + n + ";");
    memo.Add("    end case;");
    memo.Add("end process;");

    // Multiplier.
    const std::string m1 = f + "mulm1", m2 = f + "mulm2", p2 = f + "mulp2";
    memo.Add("  " + m1 + " <= " + f + "mulmi1 * " + f + "mulmi2;");
    memo.Add("  " + f + "mulp1 <= " + f + "mulpi1 + " + f + "mulpi2;");
    memo.Add("p_mul1" + f + ": process (" + m1 + ", " + m2 + ", " + p2 + ") begin");
    for (std::int32_t k = 2 * M - 3; k >= M - 1; --k)
        memo.Add(std::string(k == 2 * M - 3 ? "  if " : "  else if ") + m1 + "(" + Num(k) + ") = '1' then " + m2 +
                 " <= " + m1 + Rng(k, k - M + 2) + "; " + p2 + " <= " + Lit(2 * M - 3 - k, E) + ";");
    memo.Add("  else " + m2 + " <= " + m1 + Rng(M - 2, 0) + "; " + p2 + " <= " + Lit(M - 1, E) + ";");
    {
        std::string line = "  ";
        for (std::int32_t k = 0; k < M - 1; ++k) line += "end if; ";
        memo.Add(line);
    }
    memo.Add("end process;");
    memo.Add("p_mul" + f + ": process (" + m2 + ", " + f + "mulzi1, " + f + "mulzi2," + f + "mulp1, " + p2 +
             ") begin");
    memo.Add("  if " + m2 + " = " + Lit(0, M - 1) + " then");
    memo.Add("    " + f + "mulz <= '0';");
    memo.Add("    " + f + "mulm <= (others => '0');");
    memo.Add("    " + f + "mulp <= (others => '0');");
    memo.Add("  else");
    memo.Add("    " + f + "mulz <= " + f + "mulzi1 xor " + f + "mulzi2;");
    memo.Add("    " + f + "mulm <= " + m2 + ";");
    memo.Add("    " + f + "mulp <= " + f + "mulp1 - " + p2 + ";");
    memo.Add("  end if;");
    memo.Add("end process;");

    // History registers: y<N-1> loads at step 0, while y<N> still holds the previous output.
    // x<I> loads at step 2I-1; x<N> takes the input at step 1 and x<N-1> takes it from x<N>
    // at step 2N-3. With N = 2 those are the same edge: x1 would take the old x2, and the
    // filter would compute with x[n-2] in place of x[n-1]. There x1 loads at step 2, whose
    // product reads no x register.
    for (std::int32_t i = 1; i <= N - 1; ++i) {
        WriteHistory(f, clk, 'x', i, "", Lit(N == 2 ? 2 : 2 * i - 1, S), memo);
        WriteHistory(f, clk, 'y', i, "", i < N - 1 ? Lit(2 * i, S) : Lit(0, S), memo);
    }
    WriteHistory(f, clk, 'x', N,
                 "    " + f + "xm" + n + " <= " + f + "inm; " + f + "xp" + n + " <= " + f + "inp; " + f + "xz" + n +
                     " <= " + f + "inz;",
                 Lit(1, S), memo);
    memo.Add("p_regy" + f + "_" + n + ": process (" + clk + ", tv_rst) begin");
    memo.Add("  if tv_rst = '1' then " + f + "ym" + n + " <= (others=>'0'); " + f + "yp" + n + " <= (others=>'0'); " +
             f + "yz" + n + " <= '0';");
    memo.Add("  else if " + clk + " = '1' and " + clk + "'event then if " + f + "work='1' then");
    memo.Add("    if " + f + "st=" + Lit(0, S) + " then " + f + "ym" + n + " <= " + Lit(0, M - 1) + "; " + f + "yp" + n +
             " <= " + Lit(0, E) + "; " + f + "yz" + n + " <= '0';else " + f + "ym" + n + " <= " + f + "addm; " + f +
             "yp" + n + " <= " + f + "addp; " + f + "yz" + n + " <= " + f + "addz; end if;");
    memo.Add("  end if; end if; end if;");
    memo.Add("end process;");

    // Control.
    const std::string irq = name + "_out_irq";
    const std::string beg = f + "beg", work = f + "work", end = f + "work_end", st = f + "st";
    memo.Add("p_beg" + f + ": process (" + irq + ", " + end + ", tv_rst) begin");
    memo.Add("  if tv_rst = '1' or " + end + " = '1' then " + beg + " <= '0';");
    memo.Add("  else if " + irq + " = '1' and " + irq + "'event then");
    memo.Add("    " + beg + " <= '1';");
    memo.Add("  end if; end if;");
    memo.Add("end process;");

    memo.Add("p_work" + f + ": process (" + clk + ", " + end + ", tv_rst) begin");
    memo.Add("  if tv_rst = '1' or " + end + " = '1' then " + work + " <= '0';");
    memo.Add("  else if " + clk + " = '1' and " + clk + "'event then");
    memo.Add("    if " + beg + " = '1' then " + work + " <= '1'; end if;");
    memo.Add("  end if; end if;");
    memo.Add("end process;");

    memo.Add("p_work_end" + f + ": process (" + clk + ", " + work + ") begin");
    memo.Add("  if " + work + " = '0' then " + end + " <= '0';");
    memo.Add("  else if " + clk + " = '1' and " + clk + "'event then");
    memo.Add("    if " + st + " = " + Lit(2 * N - 1, S) + " then " + end + " <= '1'; end if;");
    memo.Add("  end if; end if;");
    memo.Add("end process;");

    memo.Add("p_st" + f + ": process (" + clk + ", " + work + ") begin");
    memo.Add("  if " + work + " = '0' then " + st + " <= (others => '0');");
    memo.Add("  else if " + clk + " = '1' and " + clk + "'event then");
    memo.Add("    " + st + " <= " + st + " + 1;");
    memo.Add("  end if; end if;");
    memo.Add("end process;");
}

}  // namespace

void CFilters::WriteVhdlDeclarations(ui::Lines& memo) {
    SimulateAll();
    for (const SFilter& r : filters_)
        if (HasPort(r)) WriteDeclarations(r, memo);
}

void CFilters::WriteVhdlBody(ui::Lines& memo) const {
    const std::int32_t W = Options.GetDataWidth();
    for (const SFilter& r : filters_) {
        if (!HasPort(r)) continue;
        WriteConvertersAndAdder(r, W, memo);
        WriteMultiplierAndControl(r, memo);
    }
}
