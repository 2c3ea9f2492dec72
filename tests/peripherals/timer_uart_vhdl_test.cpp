// The timers' and UARTs' VHDL: the text of linked programs line by line, and the whole
// generated processor with timers, UARTs and coprocessor dividers through GHDL.
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "coprocessors/Cdelit.h"
#include "core/Crom.h"
#include "core/Cyy.h"
#include "ui/MessageBox.h"
#include "vhdl/cosim.h"
#include "vhdl_build.h"

namespace tvrtest {
namespace {

using V = std::vector<std::string>;

class TimerUartVhdlTest : public BuildTest {
protected:
    void SetUp() override {
        BuildTest::SetUp();
        Div.Add("f", 4, false);
    }
    // name, width, divider, receive interrupt, transmit interrupt (empty: that end is off)
    void Uart(const std::string& name, const std::string& width, const std::string& freq, const std::string& irqIn,
              const std::string& irqOut) {
        Row(uarts, {name, width, freq, irqIn.empty() ? "" : "есть", irqIn, "1", irqOut.empty() ? "" : "есть", irqOut, "2"});
    }
    void Timer(const std::string& name, const std::string& width, const std::string& freq) {
        Row(timers, {name, width, freq, "IRQ_" + name, "3"});
    }

    template <class M, class F>
    static V Emit(M& model, F f) {
        ui::Lines m;
        (model.*f)(m);
        return m.All();
    }
};

TEST_F(TimerUartVhdlTest, TimersWriteTheirGroupsInListOrder) {
    Timer("t", "8", "f");
    Timer("b", "1", "f");  // one bit, and no handler word: no latch
    Build({": IRQ_t t @ DROP ;", "3 t ! 1 b ! t @ b @ DROP DROP"});
    const std::string at = Ports.AddressLiteral("t"), ab = Ports.AddressLiteral("b");
    EXPECT_EQ(Emit(Timers, &CTimers::WriteVhdlDeclarations),
              (V{"   signal tv_t_new, t_irq, t_work : std_logic;", "   signal tv_b_new, b_irq, b_work : std_logic;"}));
    EXPECT_EQ(Emit(Timers, &CTimers::WriteVhdlBody),
              (V{Cp("--здесь таймеры будут вести свой счёт"),
                 "p_timer_t_in: process (tv_rst, tv_t_new, tv_clk_f) begin",
                 "      if tv_rst = '1' or tv_t_new = '1' then t_in <= \"00000001\";",
                 "      else if tv_clk_f = '1' and tv_clk_f'event then",
                 "         if t_work = '1' or t_irq = '1' then",
                 "            t_in <= \"00000001\";",
                 "         else t_in <= t_in + 1; end if; end if; end if; end process;",
                 "p_timer_b_in: process (tv_rst, tv_b_new, tv_clk_f) begin",
                 "      if tv_rst = '1' or tv_b_new = '1' then b_in <= '1';",
                 "      else if tv_clk_f = '1' and tv_clk_f'event then",
                 "         if b_work = '1' or b_irq = '1' then",
                 "            b_in <= '1';",
                 "         else b_in <= not b_in; end if; end if; end if; end process;",
                 "   t_work <= '1' when t_out = \"00000000\" else '0';",
                 "   b_work <= '1' when b_out = '0' else '0';",
                 "   t_irq <= '1' when t_in = t_out else '0';",
                 "   b_irq <= '1' when b_in = b_out else '0';",
                 "p_timer_newt: process (clk, tv_rst) begin",
                 "      if tv_rst = '1' then tv_t_new <= '0';",
                 "      else if clk = '1' and clk'event then if (tv_address_data =  " + at +
                     ") and (tv_vz = '1') then tv_t_new <= '1';",
                 "         else tv_t_new <= '0'; end if; end if; end if;",
                 "   end process;",
                 "p_timer_newb: process (clk, tv_rst) begin",
                 "      if tv_rst = '1' then tv_b_new <= '0';",
                 "      else if clk = '1' and clk'event then if (tv_address_data =  " + ab +
                     ") and (tv_vz = '1') then tv_b_new <= '1';",
                 "         else tv_b_new <= '0'; end if; end if; end if;",
                 "   end process;",
                 "p_timer_t_irq: process (tv_rst, IRQ_t(1), t_work, tv_clk_f) begin",
                 "      if tv_rst = '1' or IRQ_t(1) = '1' or t_work = '1' then IRQ_t(0) <= '0';",
                 "      else if tv_clk_f = '1' and tv_clk_f'event then IRQ_t(0) <= t_irq; end if; end if; end process;"}));
}

TEST_F(TimerUartVhdlTest, WithoutTimersAndUartsNothingIsWritten) {
    Port("p", "8", false, "", "", true, false);
    Build({"1 p !"});
    EXPECT_TRUE(Emit(Timers, &CTimers::WriteVhdlDeclarations).empty());
    EXPECT_TRUE(Emit(Timers, &CTimers::WriteVhdlBody).empty());
    EXPECT_TRUE(Emit(Uarts, &CUarts::WriteVhdlPorts).empty());
    EXPECT_TRUE(Emit(Uarts, &CUarts::WriteVhdlDeclarations).empty());
    EXPECT_TRUE(Emit(Uarts, &CUarts::WriteVhdlBody).empty());
    EXPECT_FALSE(Uarts.HasReceiverPins());
    EXPECT_FALSE(Uarts.HasTransmitterPins());
}

TEST_F(TimerUartVhdlTest, AnEightBitUartSendsAndReceives) {
    Uart("u", "8", "f", "IRQ_u_in", "IRQ_u_out");
    Build({": IRQ_u_in u @ DROP ;", ": IRQ_u_out u @ DROP ;", "65 u ! u @ DROP"});
    const std::string a = Ports.AddressLiteral("u");
    EXPECT_EQ(Emit(Uarts, &CUarts::WriteVhdlPorts), (V{"           u_rx : in std_logic;", "           u_tx : out std_logic;"}));
    EXPECT_EQ(Emit(Uarts, &CUarts::WriteVhdlDeclarations),
              (V{"   signal u_st_work_in, u_st_work_out : std_logic_vector(3 downto 0);",
                 "   signal u_work_in, u_in_irq, u_work_out, u_out_irq : std_logic;",
                 "   signal u_internal_clk_in : std_logic_vector(1 downto 0);"}));
    EXPECT_EQ(
        Emit(Uarts, &CUarts::WriteVhdlBody),
        (V{Cp("--внимание UART передаёт данные!"),
           "p_uart_u_out: process (tv_rst, clk, u_out_irq, tv_clk_f4) begin",
           "      if tv_rst = '1' or u_out_irq = '1' then u_work_out <= '0';",
           "      else if clk = '1' and clk'event then if (tv_address_data =  " + a +
               ") and (tv_vz = '1') then u_work_out <= '1'; end if; end if; end if;",
           "      if tv_rst = '1' then u_st_work_out <= (others => '0');",
           "      else if tv_clk_f4 = '1' and tv_clk_f4'event then",
           "         if u_work_out = '0' then u_st_work_out <= (others => '0'); else u_st_work_out <= u_st_work_out + 1; "
           "end if; end if; end if;",
           "      if tv_rst = '1' then u_out_irq <= '0';",
           "      else if tv_clk_f4 = '1' and tv_clk_f4'event then",
           "         if u_st_work_out = \"1010\" then u_out_irq <= '1'; else u_out_irq <= '0'; end if; end if; end if;",
           "   end process;",
           "   with u_st_work_out select u_tx <= '0' when \"0001\",",
           "      u_out(0) when \"0010\", u_out(1) when \"0011\", u_out(2) when \"0100\", u_out(3) when \"0101\", "
           "u_out(4) when \"0110\", u_out(5) when \"0111\", u_out(6) when \"1000\", u_out(7) when \"1001\",  '1' when others;",
           "p_uart_u_out_irq: process (tv_rst, IRQ_u_out(1), u_out_irq) begin",
           "      if tv_rst = '1' or IRQ_u_out(1) = '1' then IRQ_u_out(0) <= '0';",
           "      else if u_out_irq = '0' and u_out_irq'event then IRQ_u_out(0) <= '1'; end if; end if; end process;",
           Cp("--приём данных UART-ом"),
           "p_uart_u_in0: process (tv_rst, tv_clk_f, u_in_irq) begin",
           "      if tv_rst = '1' or u_in_irq = '1' then u_work_in <= '0';",
           "      else if tv_clk_f = '1' and tv_clk_f'event then ",
           "         if u_rx = '0' then u_work_in <= '1'; end if; end if; end if;",
           "   end process;",
           "p_uart_u_in1: process (u_work_in, tv_clk_f) begin",
           "      if u_work_in = '0' then u_internal_clk_in <= \"00\";",
           "      else if tv_clk_f = '1' and tv_clk_f'event then u_internal_clk_in <= u_internal_clk_in + 1; end if; end if;",
           "   end process;",
           "p_uart_u_in2: process (u_work_in, u_internal_clk_in(1)) begin",
           "      if u_work_in = '0' then u_st_work_in <= (others => '0');",
           "      else if u_internal_clk_in(1) = '1' and u_internal_clk_in(1)'event then u_st_work_in <= u_st_work_in + 1; "
           "end if; end if;",
           "   end process;",
           "p_uart_u_in3: process (tv_rst, u_internal_clk_in(1)) begin",
           "      if tv_rst = '1' then u_in <= (others => '0');",
           "      else if u_internal_clk_in(1) = '1' and u_internal_clk_in(1)'event then",
           "         if u_work_in = '1' then",
           "         u_in <= u_rx & u_in(7 downto 1); end if; end if; end if;",
           "   end process;",
           "p_uart_u_in4: process (tv_rst, tv_clk_f) begin",
           "      if tv_rst = '1' then u_in_irq <= '0';",
           "      else if tv_clk_f = '1' and tv_clk_f'event then",
           "         if u_st_work_in = \"1001\" then u_in_irq <= '1';",
           "         else u_in_irq <= '0'; end if; end if; end if;",
           "   end process;",
           "p_uart_u_in_irq: process (tv_rst, IRQ_u_in(1), u_in_irq) begin",
           "      if tv_rst = '1' or IRQ_u_in(1) = '1' then IRQ_u_in(0) <= '0';",
           "      else if u_in_irq = '1' and u_in_irq'event then IRQ_u_in(0) <= '1'; end if; end if; end process;"}));
}

// Receivers and transmitters are listed apart: pins joined per direction, one counter line per
// UART, one flag line and one sampling-clock line for all; a dropped interrupt loses its latch.
TEST_F(TimerUartVhdlTest, MixedUartsShareTheirLines) {
    Uart("a", "2", "f", "IRQ_a_in", "IRQ_a_out");
    Uart("b", "8", "f", "IRQ_b_in", "");
    Uart("c", "8", "f", "", "IRQ_c_out");
    Build({": IRQ_a_in a @ DROP ;", ": IRQ_b_in b @ DROP ;", "a @ b @ c @ DROP DROP DROP"});  // no IRQ_a_out, IRQ_c_out
    EXPECT_EQ(Emit(Uarts, &CUarts::WriteVhdlPorts),
              (V{"           a_rx, b_rx : in std_logic;", "           a_tx, c_tx : out std_logic;"}));
    EXPECT_EQ(Emit(Uarts, &CUarts::WriteVhdlDeclarations),
              (V{"   signal a_st_work_in, a_st_work_out : std_logic_vector(2 downto 0);",
                 "   signal b_st_work_in : std_logic_vector(3 downto 0);",
                 "   signal c_st_work_out : std_logic_vector(3 downto 0);",
                 "   signal a_work_in, a_in_irq, a_work_out, a_out_irq, b_work_in, b_in_irq, c_work_out, c_out_irq : std_logic;",
                 "   signal a_internal_clk_in, b_internal_clk_in : std_logic_vector(1 downto 0);"}));
    const V body = Emit(Uarts, &CUarts::WriteVhdlBody);
    auto has = [&](const std::string& l) { return std::find(body.begin(), body.end(), l) != body.end(); };
    // Width 2: three-digit step literals, and the shift takes the single bit 1.
    EXPECT_TRUE(has("         if a_st_work_out = \"100\" then a_out_irq <= '1'; else a_out_irq <= '0'; end if; end if; end if;"));
    EXPECT_TRUE(has("   with a_st_work_out select a_tx <= '0' when \"001\","));
    EXPECT_TRUE(has("      a_out(0) when \"010\", a_out(1) when \"011\",  '1' when others;"));
    EXPECT_TRUE(has("         if a_st_work_in = \"011\" then a_in_irq <= '1';"));
    EXPECT_TRUE(has("         a_in <= a_rx & a_in(1); end if; end if; end if;"));
    EXPECT_TRUE(has("p_uart_b_in_irq: process (tv_rst, IRQ_b_in(1), b_in_irq) begin"));
    EXPECT_TRUE(has("p_uart_c_out: process (tv_rst, clk, c_out_irq, tv_clk_f4) begin"));
    EXPECT_FALSE(has("p_uart_a_out_irq: process (tv_rst, IRQ_a_out(1), a_out_irq) begin"));
    EXPECT_FALSE(has("p_uart_c_out_irq: process (tv_rst, IRQ_c_out(1), c_out_irq) begin"));
    EXPECT_FALSE(has("p_uart_c_in0: process (tv_rst, tv_clk_f, c_in_irq) begin"));
    EXPECT_EQ(std::count(body.begin(), body.end(), Cp("--внимание UART передаёт данные!")), 1);
    EXPECT_EQ(std::count(body.begin(), body.end(), Cp("--приём данных UART-ом")), 1);
}

TEST_F(TimerUartVhdlTest, ReceiversOnlyWriteNoTransmitter) {
    Uart("r", "8", "f", "IRQ_r_in", "");
    Build({": IRQ_r_in r @ DROP ;", "r @ DROP"});
    EXPECT_EQ(Emit(Uarts, &CUarts::WriteVhdlPorts), V{"           r_rx : in std_logic;"});
    EXPECT_EQ(Emit(Uarts, &CUarts::WriteVhdlDeclarations),
              (V{"   signal r_st_work_in : std_logic_vector(3 downto 0);", "   signal r_work_in, r_in_irq : std_logic;",
                 "   signal r_internal_clk_in : std_logic_vector(1 downto 0);"}));
    const V body = Emit(Uarts, &CUarts::WriteVhdlBody);
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body.front(), Cp("--приём данных UART-ом"));
}

TEST_F(TimerUartVhdlTest, TransmittersOnlyWriteNoReceiver) {
    Uart("x", "8", "f", "", "IRQ_x_out");
    Build({": IRQ_x_out x @ DROP ;", "1 x !"});
    EXPECT_EQ(Emit(Uarts, &CUarts::WriteVhdlPorts), V{"           x_tx : out std_logic;"});
    EXPECT_EQ(Emit(Uarts, &CUarts::WriteVhdlDeclarations),
              (V{"   signal x_st_work_out : std_logic_vector(3 downto 0);", "   signal x_work_out, x_out_irq : std_logic;"}));
    const V body = Emit(Uarts, &CUarts::WriteVhdlBody);
    EXPECT_EQ(std::count(body.begin(), body.end(), Cp("--приём данных UART-ом")), 0);
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body.back(), "      else if x_out_irq = '0' and x_out_irq'event then IRQ_x_out(0) <= '1'; end if; end if; end process;");
}

// A one-bit port is a single bit: the transmitter sends it without an index, the receiver
// clears it with '0' and replaces it with each sample.
TEST_F(TimerUartVhdlTest, AOneBitUartUsesItsPortAsABit) {
    Uart("s", "1", "f", "IRQ_s_in", "IRQ_s_out");
    Build({"1 s ! s @ DROP"});
    Emit(Uarts, &CUarts::WriteVhdlPorts);  // the body writes the ends these pins announce
    const V body = Emit(Uarts, &CUarts::WriteVhdlBody);
    auto has = [&](const std::string& l) { return std::find(body.begin(), body.end(), l) != body.end(); };
    EXPECT_TRUE(has("      s_out when \"10\",  '1' when others;"));
    EXPECT_TRUE(has("      if tv_rst = '1' then s_in <= '0';"));
    EXPECT_TRUE(has("         s_in <= s_rx; end if; end if; end if;"));
}

// Interrupt names typed by hand: each latch sets the request of the interrupt its row names.
TEST_F(TimerUartVhdlTest, LatchesRequestTheInterruptsTheRowsName) {
    Row(uarts, {"h", "8", "f", "есть", "got", "1", "есть", "Sent_2", "2"});
    Row(timers, {"t", "8", "f", "tick", "3"});
    Build({": got h @ DROP ;", ": Sent_2 h @ DROP ;", ": tick t @ DROP ;", "1 h ! 2 t !"});
    Emit(Uarts, &CUarts::WriteVhdlPorts);
    V body = Emit(Uarts, &CUarts::WriteVhdlBody);
    const V timer = Emit(Timers, &CTimers::WriteVhdlBody);
    body.insert(body.end(), timer.begin(), timer.end());
    for (const char* line :
         {"      else if h_out_irq = '0' and h_out_irq'event then Sent_2(0) <= '1'; end if; end if; end process;",
          "      else if h_in_irq = '1' and h_in_irq'event then got(0) <= '1'; end if; end if; end process;",
          "      else if tv_clk_f = '1' and tv_clk_f'event then tick(0) <= t_irq; end if; end if; end process;"})
        EXPECT_NE(std::find(body.begin(), body.end(), line), body.end()) << line;
    for (const std::string& l : body) EXPECT_EQ(l.find("IRQ_"), std::string::npos) << l;
}

// The reverse: a receiving port whose interrupt name was erased has no receiver; its input
// reads 0 instead of being left undriven.
TEST_F(TimerUartVhdlTest, AnInputWithoutReceiverReadsZero) {
    Row(uarts, {"z", "8", "f", "есть", "", "1", "есть", "IRQ_z_out", "2"});
    Build({"z @ z !"});
    EXPECT_EQ(Emit(Uarts, &CUarts::WriteVhdlPorts), V{"           z_tx : out std_logic;"});
    const V body = Emit(Uarts, &CUarts::WriteVhdlBody);
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body.back(), "   z_in <= \"00000000\";");
}

// ---------------------------------------------------------------- the whole text in GHDL

struct SConfig {
    std::string name;
    std::int32_t chip, width;
    bool sign;
    std::vector<V> dividers;  // name, divisor, output pin ("" for none)
    std::vector<V> uarts;     // in the UART table's columns
    std::vector<V> timers;    // in the timer table's columns
    V delits;
    V lines;
};

std::vector<SConfig> Configs() {
    return {
        {"s3_w8_unsigned",
         1, 8, false,
         {{"f", "4", ""}, {"g", "6", "1"}},
         {{"u", "8", "f", "есть", "IRQ_u_in", "1", "есть", "IRQ_u_out", "2"},
          {"v", "2", "g", "", "", "", "есть", "IRQ_v_out", "4"}},
         {{"t", "8", "f", "IRQ_t", "3"}, {"b", "1", "g", "IRQ_b", "5"}},
         {"d"},
         {": IRQ_t t @ led ! ;", ": IRQ_u_in u @ led ! ;", ": IRQ_u_out u @ DROP ;", ": IRQ_v_out 1 v ! ;",
          "3 t ! 1 b ! 165 u ! 2 v ! 200 d1 ! 7 d2 ! d @ led ! BEGIN b @ DROP 0 UNTIL"}},
        {"s2_w4_one_bit_ends",
         0, 4, false,
         {{"f", "2", ""}},
         {{"s", "1", "f", "есть", "IRQ_s_in", "1", "есть", "IRQ_s_out", "2"}},
         {{"t", "1", "f", "IRQ_t", "3"}},
         {"d"},
         {": IRQ_s_in s @ led ! ;", ": IRQ_s_out 1 s ! ;", ": IRQ_t t @ led ! ;",
          "1 t ! 1 s ! 9 d1 ! 2 d2 ! BEGIN d @ led ! 0 UNTIL"}},
        {"s6_w16_signed",
         2, 16, true,
         {{"f", "3", "1"}},
         {{"r", "16", "f", "есть", "IRQ_r_in", "7", "", "", ""}},
         {{"t", "16", "f", "IRQ_t", "3"}},
         {"d", "e"},
         {": IRQ_r_in r @ led ! ;", ": IRQ_t t @ DROP ;",
          "5 t ! -700 d1 ! 7 d2 ! 9 e1 ! -2 e2 ! BEGIN d @ e @ + led ! 0 UNTIL"}},
        {"s3_w32_unsigned",
         1, 32, false,
         {{"f", "5", ""}},
         {{"u", "32", "f", "есть", "IRQ_u_in", "1", "есть", "IRQ_u_out", "2"}},
         {{"t", "32", "f", "IRQ_t", "3"}},
         {"d"},
         {": IRQ_u_in u @ led ! ;", ": IRQ_u_out u @ DROP ;", ": IRQ_t t @ DROP ;",
          "7 t ! 123456 u ! 100000 d1 ! 3 d2 ! BEGIN d @ led ! 0 UNTIL"}},
        {"s3_w3_signed",
         1, 3, true,
         {{"f", "2", ""}},
         {{"u", "3", "f", "есть", "IRQ_u_in", "1", "есть", "IRQ_u_out", "2"}},
         {{"t", "2", "f", "IRQ_t", "3"}},
         {"d"},
         {": IRQ_u_in u @ led ! ;", ": IRQ_t t @ DROP ;", "2 t ! 3 u ! -3 d1 ! 1 d2 ! BEGIN d @ led ! 0 UNTIL"}},
        {"w1_hand_typed_interrupt",
         1, 1, false,
         {{"f", "2", ""}},
         {{"h", "1", "f", "", "", "1", "есть", "sent", "2"}, {"z", "1", "f", "есть", "", "1", "", "", ""}},
         {{"t", "1", "f", "Tick", "3"}},
         {},
         {": sent 1 h ! ;", ": Tick t @ led ! ;", "1 t ! 1 h ! BEGIN z @ led ! 0 UNTIL"}},
    };
}

TEST_F(TimerUartVhdlTest, TheWholeProcessorAnalysesElaboratesAndRuns) {
    if (!tvrtest::GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    ui::ScriptedMessageBoxes boxes;
    const std::vector<SConfig> configs = Configs();
    struct SRun {
        std::string design, bench;
        tvrtest::SRunResult result;
        std::unique_ptr<tvrtest::TempDir> dir;
    };
    std::vector<SRun> runs(configs.size());
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const SConfig& c = configs[i];
        SCOPED_TRACE(c.name);
        PeripheralsTest::SetUp();
        ClearRows();
        for (const V& d : c.dividers) Div.Add(d[0], std::stoi(d[1]), !d[2].empty());
        for (const V& u : c.uarts) Row(uarts, u);
        for (const V& t : c.timers) Row(timers, t);
        for (const std::string& d : c.delits) Row(delits, {d, ""});
        Port("led", std::to_string(c.width), false, "", "", true, false);
        ASSERT_NO_FATAL_FAILURE(Build(c.lines, c.width, c.chip, c.sign));
        ASSERT_EQ(Delits.Count(), static_cast<std::int32_t>(c.delits.size()));
        const std::string text = Generate();
        runs[i].design = tvrtest::InsertMonitor(text, {"led_out"});
        runs[i].bench = tvrtest::MakeTestbench("tvr_cpu", tvrtest::EntityPins(text), 400);
        runs[i].dir = std::make_unique<tvrtest::TempDir>();
    }
    tvrtest::RunParallel(runs.size(), [&](std::size_t i) {
        runs[i].result = tvrtest::AnalyseAndRun(runs[i].dir->Path(), runs[i].design, runs[i].bench);
    });
    for (std::size_t i = 0; i < configs.size(); ++i) {
        SCOPED_TRACE(configs[i].name);
        ASSERT_EQ(runs[i].result.status, 0) << tvrtest::FailureText(runs[i].result);
        // Every bit the core and the traced port show is driven once the reset is over.
        bool started = false;
        int samples = 0;
        std::istringstream out(runs[i].result.output);
        for (std::string line; std::getline(out, line);) {
            if (line.rfind("@", 0) != 0) continue;
            ++samples;
            started = started || line.rfind("@0 ", 0) == 0;
            if (started) {
                EXPECT_EQ(line.find_first_of("UXZW-"), std::string::npos) << line;
            }
        }
        EXPECT_GE(samples, 400);
    }
}

// ---------------------------------------------------------------- co-simulation

// One program run in the model and in GHDL. The hardware's samples are lined up with the
// model's clocks: sample m is the state after the m-th clock, as the model's entry m (both
// programs run the same commands until the first interrupt).
struct SCoRun {
    std::vector<std::uint32_t> modelPc;      // after each clock, [0] before the first
    std::vector<std::int32_t> modelProbe;    // what the probe read after each clock
    std::vector<tvrtest::SState> hardware;  // from the first sample out of reset
    std::string failure;
};

class CoSimTest : public TimerUartVhdlTest {
protected:
    // Builds, runs `clocks` clocks in the model, and the same in GHDL with the given signals
    // traced; `bench` may adjust the test bench text.
    SCoRun Run(const V& lines, int clocks, const V& traced, const std::function<std::int32_t()>& probe,
               const std::vector<tvrtest::SStimulus>& stimuli = {},
               const std::function<std::string(std::string)>& bench = nullptr) {
        SCoRun r;
        Build(lines);
        if (HasFatalFailure()) return r;
        const std::string text = Generate();
        Yy.Reset();
        r.modelPc.push_back(Yy.GetAddress());
        r.modelProbe.push_back(probe());
        for (int i = 0; i < clocks && Yy.Step(); ++i) {
            r.modelPc.push_back(Yy.GetAddress());
            r.modelProbe.push_back(probe());
        }
        std::string tb = tvrtest::MakeTestbench("tvr_cpu", tvrtest::EntityPins(text), clocks + 4, stimuli);
        if (bench) tb = bench(tb);
        tvrtest::TempDir dir;
        tvrtest::SRunResult res = tvrtest::AnalyseAndRun(dir.Path(), tvrtest::InsertMonitor(text, traced), tb);
        if (res.status != 0) {
            r.failure = tvrtest::FailureText(res);
            return r;
        }
        for (const tvrtest::SState& st : tvrtest::ParseHardwareTrace(res.output))
            if (!st.reset || !r.hardware.empty()) r.hardware.push_back(st);
        return r;
    }
    // The clocks at which the command address becomes `pc`.
    static std::vector<std::size_t> Entries(const std::vector<std::uint32_t>& pcs, std::uint32_t pc) {
        std::vector<std::size_t> e;
        for (std::size_t m = 1; m < pcs.size(); ++m)
            if (pcs[m] == pc && pcs[m - 1] != pc) e.push_back(m);
        return e;
    }
    static std::vector<std::uint32_t> HardwarePcs(const SCoRun& r) {
        std::vector<std::uint32_t> p;
        for (const auto& s : r.hardware) p.push_back(s.pc);
        return p;
    }
    // The clock of the n-th tick (from 1) after clock `after`: in the hardware the rising edges
    // of the divider's clock, traced as output `out`.
    static std::size_t HardwareTick(const SCoRun& r, std::size_t out, std::size_t after, int n) {
        std::size_t m = after;
        for (int k = 0; k < n && m < r.hardware.size(); ++k) {
            ++m;
            while (m < r.hardware.size() && !(r.hardware[m].outs[out] == 1 && r.hardware[m - 1].outs[out] == 0)) ++m;
        }
        return m;
    }
};

// The hardware takes two clocks from a request to the call of its handler: the request bit
// becomes pending at the next clock edge, the call follows it. The model accepts a request in
// the clock that raises it.
constexpr std::size_t kIrqLatency = 2;

// A byte sent: start bit, eight data bits from the lowest, stop bit, each one quarter-clock
// period (4 periods of a divider of 2, so 8 clocks). The hardware requests its interrupt at the
// 12th (w+4) edge of the quarter clock after the store, at the falling edge of its end pulse;
// the request is pending at the next clock edge and the call follows it. The model keeps that
// time: its handler starts at the same clock.
TEST_F(CoSimTest, AUartSendsAByteAsTheModelTimesIt) {
    if (!tvrtest::GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    Div.Clear();
    Div.Add("f", 2, false);
    Uart("u", "8", "f", "", "IRQ_u_out");
    Port("led", "8", false, "", "", true, false);
    const SCoRun r = Run({": IRQ_u_out 1 led ! ;", "165 u ! BEGIN 0 UNTIL"}, 140, {"u_tx", "led_out", "tv_clk_f4"},
                         [] { return Uarts.At(0).step; });
    ASSERT_EQ(r.failure, "");
    ASSERT_GE(r.hardware.size(), r.modelPc.size());
    const std::uint32_t handler = Rom.FindFunctionAddress("IRQ_u_out");
    const std::vector<std::size_t> model = Entries(r.modelPc, handler), hardware = Entries(HardwarePcs(r), handler);
    ASSERT_EQ(model.size(), 1u);
    ASSERT_GE(hardware.size(), 1u);
    EXPECT_EQ(model[0], hardware[0]);
    for (std::size_t m = 0; m < model[0]; ++m) ASSERT_EQ(r.hardware[m].pc, r.modelPc[m]) << "clock " << m;
    std::size_t store = 0;  // the clock that stores into the port: the model's step becomes 0
    while (store < r.modelProbe.size() && r.modelProbe[store] != 0) ++store;
    ASSERT_LT(store, model[0]);
    // The line rests at '1' until the first quarter edge from the store on starts the frame.
    // A divided clock rises some delta cycles after the processor clock, so its edge in the
    // clock of the store already sees the work flag that the store sets.
    const std::size_t start = HardwareTick(r, 2, store - 1, 1);
    for (std::size_t m = 0; m < start; ++m) ASSERT_EQ(r.hardware[m].outs[0], 1u) << "clock " << m;
    EXPECT_EQ(r.hardware[start].outs[0], 0u);
    std::uint32_t byte = 0;
    for (int i = 0; i < 8; ++i) byte |= r.hardware[start + 8 * (1 + i) + 4].outs[0] << i;
    EXPECT_EQ(byte, 165u);
    EXPECT_EQ(r.hardware[start + 8 * 9 + 4].outs[0], 1u);  // stop bit
    EXPECT_EQ(HardwareTick(r, 2, start, 1) - start, 8u);
    // The model steps through the same frame, a clock after each edge of the quarter clock.
    EXPECT_EQ(r.modelProbe[start + 1], 1);
    EXPECT_EQ(r.modelProbe[start + 8 * 9 + 1], 10);
    EXPECT_EQ(hardware[0], HardwareTick(r, 2, store - 1, 12) + kIrqLatency);
    EXPECT_EQ(r.hardware.back().outs[1], 1u);
}

// A frame arriving on the receive line ends in the receive interrupt, whose handler reads the
// byte. Reception is not simulated in the model, so the hardware is checked against the frame.
TEST_F(CoSimTest, AUartReceivesAFrame) {
    if (!tvrtest::GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    Div.Clear();
    Div.Add("f", 2, false);
    Uart("r", "8", "f", "IRQ_r_in", "");
    Port("led", "8", false, "", "", true, false);
    const std::uint32_t value = 0x5A;
    std::vector<tvrtest::SStimulus> frame;
    const int first = 20, bit = 8;
    frame.push_back({first, "r_rx", "'0'"});
    for (int i = 0; i < 8; ++i) frame.push_back({first + bit * (1 + i), "r_rx", (value >> i) & 1u ? "'1'" : "'0'"});
    frame.push_back({first + bit * 9, "r_rx", "'1'"});
    // The line idles at '1', also while the processor is reset.
    auto idle = [](std::string tb) {
        const std::string from = "signal r_rx : std_logic := '0';";
        tb.replace(tb.find(from), from.size(), "signal r_rx : std_logic := '1';");
        return tb;
    };
    const SCoRun r = Run({": IRQ_r_in r @ led ! ;", "BEGIN 0 UNTIL"}, 160, {"led_out", "r_in"}, [] { return 0; }, frame, idle);
    ASSERT_EQ(r.failure, "");
    const std::uint32_t handler = Rom.FindFunctionAddress("IRQ_r_in");
    EXPECT_EQ(Entries(HardwarePcs(r), handler).size(), 1u);
    ASSERT_FALSE(r.hardware.empty());
    EXPECT_EQ(r.hardware.back().outs[1], value) << r.hardware.back().text;
    EXPECT_EQ(r.hardware.back().outs[0], value) << r.hardware.back().text;
    // The model's handler runs only when the interrupt is requested by hand.
    EXPECT_TRUE(Entries(r.modelPc, handler).empty());
}

// A timer with the period 10 on a divider of 2 interrupts every 20 clocks in both, at the same
// clocks. The hardware restarts at 1 with the store (an edge in the clock of the store is taken
// by the restart), counts to the period and requests on the edge after reaching it; the request
// is pending at the next clock edge and the call follows it.
TEST_F(CoSimTest, ATimerInterruptsAtThePeriodOfTheModel) {
    if (!tvrtest::GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    Div.Clear();
    Div.Add("f", 2, false);
    Timer("t", "8", "f");
    Port("led", "8", false, "", "", true, false);
    Variable("X");
    const SCoRun r = Run({": IRQ_t X @ 1+ DUP X ! led ! ;", "10 t ! BEGIN 0 UNTIL"}, 120, {"led_out", "tv_clk_f"},
                         [] { return Timers.At(0).running ? 1 : 0; });
    ASSERT_EQ(r.failure, "");
    const std::uint32_t handler = Rom.FindFunctionAddress("IRQ_t");
    const std::vector<std::size_t> model = Entries(r.modelPc, handler), hardware = Entries(HardwarePcs(r), handler);
    ASSERT_GE(model.size(), 4u);
    ASSERT_GE(hardware.size(), 4u);
    for (std::size_t m = 0; m < model[0]; ++m) ASSERT_EQ(r.hardware[m].pc, r.modelPc[m]) << "clock " << m;
    std::size_t store = 0;
    while (store < r.modelProbe.size() && r.modelProbe[store] == 0) ++store;
    ASSERT_LT(store, model[0]);
    EXPECT_EQ(hardware[0], HardwareTick(r, 1, store, 10) + kIrqLatency);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(model[k], hardware[k]);
    for (std::size_t k = 1; k < 4; ++k) EXPECT_EQ(hardware[k] - hardware[k - 1], 20u);
    EXPECT_EQ(r.hardware[hardware[3] + 10].outs[0], 4u);  // the handler counted four interrupts
}

}  // namespace
}  // namespace tvrtest
