/*
 * Checks the VHDL that the port list writes: pins, signal declarations, and a body with the store
 * process, the read multiplexer and the interrupt latches. A test declares rows, links a program
 * with Build, which decides the ports that remain and their data addresses, and then reads the
 * text from the global Ports. The cases vary the port width against the data word, since that
 * decides between single bits, slices and zero padding. Most tests also pass the linked result to
 * GHDL and expect an empty report.
 */
#include <string>
#include <vector>

#include "vhdl_build.h"

namespace tvrtest {
namespace {

using V = std::vector<std::string>;

// Gives the three parts of the port text as line vectors. They reflect the global Ports at the
// time of the call, so Build has to run first.
class PortsVhdlTest : public BuildTest {
protected:
    V Pins() {
        ui::Lines m;
        Ports.WriteVhdlPorts(m, blocks::KeptSource);
        return m.All();
    }
    V Declarations() {
        ui::Lines m;
        Ports.WriteVhdlDeclarations(m);
        return m.All();
    }
    V Body() {
        ui::Lines m;
        // Takes the same blocks::KeptSource as Pins, because a latch process in the body reads the
        // _irq pin that the pin list must then contain.
        Ports.WriteVhdlBody(m, blocks::KeptSource);
        return m.All();
    }
};

// Data width 8, four RAM cells, so six data addresses and three address bits: an input a
// with its interrupt and an output b of four bits with a strobe.
TEST_F(PortsVhdlTest, InputWithInterruptAndNarrowOutputWithStrobe) {
    // The variables take data addresses 0 to 3, which puts a at 4 ("100") and b at 5 ("101").
    for (const char* v : {"v1", "v2", "v3", "v4"}) Variable(v);
    Port("a", "8", true, "IRQ_a", "1", false, false);
    Port("b", "4", false, "", "", true, true);
    Build({": IRQ_a a @ DROP ;", "v1 @ v2 @ v3 @ v4 @ a @ b !"});
    ASSERT_EQ(Ports.GetCount(), 2);  // irq_en is unused and gone
    EXPECT_EQ(Pins(), (V{"           a_in : in std_logic_vector(7 downto 0);", "           a_irq : in std_logic;",
                         "           b_out : out std_logic_vector(3 downto 0);", "           b_out_irq : out std_logic;"}));
    EXPECT_EQ(Declarations(), V{"   signal tv_b_out : std_logic_vector(3 downto 0);"});
    // A store to b takes the low four bits of the stack cell and raises b_out_irq; the next clock
    // edge without such a store lowers it. The value is kept in tv_b_out because the bus reads it
    // back, padded with four zeros to the word. The latch for a is set by a rising a_irq and
    // cleared once IRQ_a(1) shows that the request has been taken over.
    EXPECT_EQ(Body(),
              (V{"--порты в реализации"_cp,
                 "p_port: process (clk, tv_rst)",
                 "   begin",
                 "      if tv_rst = '1' then",
                 "         tv_b_out <= \"0000\";",
                 "         b_out_irq <= '0';",
                 "      else if clk = '1' and clk'event then",
                 "            if (tv_address_data =  \"101\") and (tv_vz = '1') then tv_b_out <= tv_stack_data(1)(3 downto 0); "
                 "b_out_irq <= '1';",
                 "            else b_out_irq <= '0'; end if;",
                 "         end if;",
                 "      end if;",
                 "   end process;",
                 "   b_out <= tv_b_out;",
                 "   with tv_address_data select tv_bus_data <= ",
                 "      a_in when \"100\",",
                 "      (\"0000\" & tv_b_out) when \"101\",",
                 "      tv_ram when others;",
                 "p_port_a_irq: process (tv_rst, a_irq, IRQ_a(1)) begin",
                 "      if tv_rst = '1' or IRQ_a(1) = '1' then IRQ_a(0) <= '0';",
                 "      else if a_irq = '1' and a_irq'event then IRQ_a(0) <= '1'; end if; end if;",
                 "   end process;"}));
    // The literal includes its quotes, ready to paste into VHDL; an unknown name gives an empty
    // string.
    EXPECT_EQ(Ports.AddressLiteral("b"), "\"101\"");
    EXPECT_EQ(Ports.AddressLiteral("nope"), "");
}

// Compares whole lines, so even the double space after "tv_address_data =" has to match.
bool Has(const V& lines, const std::string& line) {
    for (const auto& l : lines)
        if (l == line) return true;
    return false;
}

// Width 1 gives std_logic in place of a vector, so the reset value is '0' and the store picks bit
// 0. Reading pads with seven zeros. As the only data address, the port sits at "0".
TEST_F(PortsVhdlTest, OneBitOutputIsASingleBitEverywhere) {
    Port("o", "1", false, "", "", true, false);
    Build({"o @ o !"});
    EXPECT_EQ(Pins(), V{"           o_out : out std_logic;"});
    EXPECT_EQ(Declarations(), V{"   signal tv_o_out : std_logic;"});
    V body = Body();
    EXPECT_TRUE(Has(body, "         tv_o_out <= '0';"));
    EXPECT_TRUE(Has(body, "            if (tv_address_data =  \"0\") and (tv_vz = '1') then tv_o_out <= tv_stack_data(1)(0); end if;"));
    EXPECT_TRUE(Has(body, "      (\"0000000\" & tv_o_out) when \"0\","));
    EXPECT_EQ(GhdlOfLink(), "");
}

// A width of 0 leaves out z_in but keeps z_irq and its latch. The port still takes a data address,
// so s follows at 1.
TEST_F(PortsVhdlTest, ZeroWidthInputExistsForItsInterruptAndReadsZeros) {
    Port("z", "0", true, "IRQ_z", "1", false, false);
    Port("s", "7", true, "IRQ_s", "2", false, false);  // no handler: no pin, no latch
    Build({": IRQ_z z @ DROP ;", "z @ s @ DROP DROP"});
    EXPECT_EQ(Pins(), (V{"           z_irq : in std_logic;", "           s_in : in std_logic_vector(6 downto 0);"}));
    V body = Body();
    EXPECT_TRUE(Has(body, "      \"00000000\" when \"0\","));
    EXPECT_TRUE(Has(body, "      ('0' & s_in) when \"1\","));  // one bit of padding
    EXPECT_TRUE(Has(body, "p_port_z_irq: process (tv_rst, z_irq, IRQ_z(1)) begin"));
    EXPECT_FALSE(Has(body, "p_port_s_irq: process (tv_rst, s_irq, IRQ_s(1)) begin"));
    EXPECT_FALSE(Has(body, "p_port: process (clk, tv_rst)"));  // nothing to write
    EXPECT_EQ(GhdlOfLink(), "");
}

// The port t comes from the timer row, not from a Port call. Its t_in and t_out are declared as
// internal signals, and a store goes through tv_t_out as it does for an ordinary output.
TEST_F(PortsVhdlTest, SystemPortsHaveSignalsInsteadOfPins) {
    Div.Add("f", 10, false);
    Row(timers, {"t", "8", "f", "IRQ_t", "3"});
    Build({"t @ t !"});
    EXPECT_TRUE(Pins().empty());
    EXPECT_EQ(Declarations(), (V{"   signal t_in : std_logic_vector(7 downto 0);",
                                 "   signal t_out : std_logic_vector(7 downto 0);",
                                 "   signal tv_t_out : std_logic_vector(7 downto 0);"}));
    V body = Body();
    EXPECT_TRUE(Has(body, "   t_out <= tv_t_out;"));
    EXPECT_TRUE(Has(body, "      t_in when \"0\","));
}

TEST_F(PortsVhdlTest, AnEmptyListOnlyPutsTheRamOnTheBus) {
    Variable("x");
    Build({"x @ DROP"});
    EXPECT_TRUE(Pins().empty());
    EXPECT_TRUE(Declarations().empty());
    // With no port to choose from there is no select statement, only a direct assignment.
    EXPECT_EQ(Body(), V{"   tv_bus_data <= tv_ram;"});
}

// A port wider than the data word stores the word zero-extended and is read by its low bits:
// the stack cell has no bits beyond the word, and the bus is a word wide.
TEST_F(PortsVhdlTest, APortWiderThanTheDataWordIsCutToTheWord) {
    // With a word of four bits, storing 15 sets tv_w_out to "00001111", and an input of 0xA5 reads
    // as 5.
    Port("w", "8", true, "", "", true, false);
    Build({"w @ w !"}, 4);
    V body = Body();
    EXPECT_TRUE(Has(body, "            if (tv_address_data =  \"0\") and (tv_vz = '1') then tv_w_out <= (\"0000\" & "
                          "tv_stack_data(1)(3 downto 0)); end if;"));
    EXPECT_TRUE(Has(body, "      w_in(3 downto 0) when \"0\","));
    EXPECT_EQ(GhdlOfLink(), "");
}

// A one-bit data word: the bus is a one-bit vector, so single bits and the zero word are
// written as vectors.
TEST_F(PortsVhdlTest, OneBitDataWordReadsVectors) {
    // Three ports need two address bits. The form (0 => p_in) is required because VHDL takes
    // (p_in) as a single bit in parentheses, not as a vector of one element.
    Port("p", "1", true, "", "", true, false);
    Port("q", "1", false, "", "", true, false);
    Port("z", "0", true, "IRQ_z", "1", false, false);
    Build({": IRQ_z z @ DROP ;", "p @ q ! z @ DROP"}, 1);
    V body = Body();
    EXPECT_TRUE(Has(body, "      (0 => p_in) when \"00\","));
    EXPECT_TRUE(Has(body, "      (0 => tv_q_out) when \"01\","));
    EXPECT_TRUE(Has(body, "      \"0\" when \"10\","));
    EXPECT_EQ(GhdlOfLink(), "");
}

// Covers the combinations together, with c as input and output with a strobe. The text itself is
// not compared, so without ghdl there is nothing to test.
TEST_F(PortsVhdlTest, TheGeneratedPortsAnalyseInGhdl) {
    if (!GhdlAvailable()) GTEST_SKIP() << "ghdl not installed";
    for (const char* v : {"v1", "v2", "v3", "v4"}) Variable(v);
    Port("a", "8", true, "IRQ_a", "1", false, false);
    Port("b", "4", false, "", "", true, true);
    Port("c", "8", true, "", "", true, true);
    Build({": IRQ_a a @ DROP ;", "v1 @ v2 @ v3 @ v4 @ a @ b ! c @ c !"});
    EXPECT_EQ(GhdlOfLink(), "");
}

}  // namespace
}  // namespace tvrtest
