# The tests that run longest (seconds on two cores, roughly), so that ctest -j starts them
# first and the short ones fill the gaps; without it a long one starting last is the tail of
# the run. After a run ctest orders by the times it measured (Testing/Temporary); a name
# that no longer exists is passed over.
set(_long "DebuggerStress.ThousandRandomCycles 20" "DebugStretches.EveryStopAsWhenEachClockIsJudged 8"
          "FilterGhdl.GeneratedFiltersMatchTheNumberModel 3" "GhdlConfigurations.AnalyseElaborateAndRun 3"
          "DelitTest.GeneratedDivisionsFollowTheRestoringRule 2" "StepCompareRandom.StepAndRunAgree 2")
foreach(i RANGE 7)
  list(APPEND _long "Shards/PeripheralsCoSimulation.RandomProjectsAgree/${i} 6"
                    "Shards/PeripheralsCoSimulation.TimersAndTransmittersAgree/${i} 6")
endforeach()
foreach(i RANGE 3)
  list(APPEND _long "Shards/VhdlNamesProperty.EveryLinkedProjectSynthesizes/${i} 6"
                    "Shards/CoSimulationProperty.RandomProgramsAgree/${i} 3")
endforeach()
foreach(entry ${_long})
  string(REPLACE " " ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 cost)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endforeach()
