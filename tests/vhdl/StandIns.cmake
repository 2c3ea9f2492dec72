# The block-RAM stand-ins of tests/vhdl/prims, analysed by GHDL once for every suite and
# benchmark that runs a design (tests/vhdl/ghdl_runner.h): the vendor library unisim (its
# components and the Spartan 6 primitive), and a work library (the older primitives) that each
# design's folder copies and analyses its design into.
set(TVR_GHDL_STAND_INS ${CMAKE_BINARY_DIR}/ghdl-stand-ins)
find_program(TVR_GHDL ghdl)
if(TVR_GHDL)
  set(_p ${CMAKE_SOURCE_DIR}/tests/vhdl/prims)
  set(_o --std=08 -fsynopsys --workdir=${TVR_GHDL_STAND_INS} -P${TVR_GHDL_STAND_INS})
  add_custom_command(
    OUTPUT ${TVR_GHDL_STAND_INS}/unisim-obj08.cf ${TVR_GHDL_STAND_INS}/work-obj08.cf
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${TVR_GHDL_STAND_INS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TVR_GHDL_STAND_INS}
    COMMAND ${TVR_GHDL} -a ${_o} --work=unisim ${_p}/unisim_vcomponents.vhd ${_p}/tvr_bram.vhd ${_p}/ramb16bwer.vhd
    COMMAND ${TVR_GHDL} -a ${_o} ${_p}/tvr_bram.vhd ${_p}/ramb4.vhd ${_p}/ramb16.vhd
    DEPENDS ${_p}/unisim_vcomponents.vhd ${_p}/tvr_bram.vhd ${_p}/ramb16bwer.vhd ${_p}/ramb4.vhd ${_p}/ramb16.vhd
    COMMENT "Analysing the block-RAM stand-ins")
  add_custom_target(ghdl_stand_ins ALL
                    DEPENDS ${TVR_GHDL_STAND_INS}/unisim-obj08.cf ${TVR_GHDL_STAND_INS}/work-obj08.cf)
endif()
