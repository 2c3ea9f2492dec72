-- Behavioural stand-ins of the block RAMs that the generated processor instantiates.
-- Written for the tests from the generic and port lists the generator uses; only the
-- behaviour the processor relies on is modelled (write-first ports, synchronous output
-- reset, INIT preload), and anything outside it stops the simulation with a failure.

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

-- The shared core: a true dual-port memory of 2**A words of W bits, preloaded from INIT
-- (bit 0 of word 0 at the right end), with a per-bit write mask on each port.
entity tvr_bram is
  generic (W : positive; A : positive; INIT : bit_vector;
           RST_EN_A, RST_EN_B : boolean := true;   -- RST acts on the output latch
           ASYNC_RST : boolean := false);         -- RST clears the output at once
  port (CLKA, ENA, RSTA : in std_logic;
        WEA : in std_logic_vector(W-1 downto 0);
        ADDRA : in std_logic_vector(A-1 downto 0);
        DIA : in std_logic_vector(W-1 downto 0);
        DOA : out std_logic_vector(W-1 downto 0);
        CLKB, ENB, RSTB : in std_logic;
        WEB : in std_logic_vector(W-1 downto 0);
        ADDRB : in std_logic_vector(A-1 downto 0);
        DIB : in std_logic_vector(W-1 downto 0);
        DOB : out std_logic_vector(W-1 downto 0));
end tvr_bram;

architecture behaviour of tvr_bram is
  constant BITS : positive := (2**A) * W;
  function preload return std_logic_vector is
    alias v : bit_vector(INIT'length-1 downto 0) is INIT;
    variable m : std_logic_vector(BITS-1 downto 0) := (others => '0');
  begin
    for i in 0 to BITS-1 loop
      if i < v'length then m(i) := to_stdulogic(v(i)); end if;
    end loop;
    return m;
  end function;
begin
  process (CLKA, CLKB, RSTA, RSTB)
    variable mem : std_logic_vector(BITS-1 downto 0) := preload;
    procedure access_port(signal en, rst : in std_logic; signal we : in std_logic_vector;
                          signal addr : in std_logic_vector; signal di : in std_logic_vector;
                          signal do : out std_logic_vector; rst_en : boolean) is
      variable wa : natural;
    begin
      if en = '0' then
        return;
      elsif en /= '1' or is_x(addr) then
        do <= (do'range => 'X');
        return;
      end if;
      wa := to_integer(unsigned(addr));
      for i in 0 to W-1 loop
        if we(i) = '1' then
          mem(wa*W + i) := di(i);
        elsif we(i) /= '0' then
          mem(wa*W + i) := 'X';
        end if;
      end loop;
      if rst_en and rst = '1' then
        do <= (do'range => '0');
      elsif rst_en and rst /= '0' then
        do <= (do'range => 'X');
      else
        do <= mem(wa*W + W-1 downto wa*W);
      end if;
    end procedure;
  begin
    if ASYNC_RST and RST_EN_A and RSTA = '1' then
      DOA <= (DOA'range => '0');
    elsif rising_edge(CLKA) then
      access_port(ENA, RSTA, WEA, ADDRA, DIA, DOA, RST_EN_A);
    end if;
    if ASYNC_RST and RST_EN_B and RSTB = '1' then
      DOB <= (DOB'range => '0');
    elsif rising_edge(CLKB) then
      access_port(ENB, RSTB, WEB, ADDRB, DIB, DOB, RST_EN_B);
    end if;
  end process;
end behaviour;
