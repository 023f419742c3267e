# cmake -DCOMPILER=<c++> -DKIT=<kit folder> -DDEVICE=<device file> -DMISTAKE=<name|none>
#       [-DEXPECT=<text>] -P contract_check.cmake
# Compiles the kit's binding over the device file with MISTAKE_<name>
# defined: with EXPECT, the build must fail and say EXPECT; without, it must
# pass.
execute_process(
  COMMAND ${COMPILER} -std=c++20 -fsyntax-only -fmessage-length=0 -x c++ -I${KIT}/device -I${KIT}/binding -I${KIT}/include
          "-DFICTIF_DEVICE_HEADER=\"${DEVICE}\"" -DMISTAKE_${MISTAKE} ${KIT}/binding/operations.h
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT DEFINED EXPECT)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the kit refused a device file it should accept:\n${output}")
  endif()
  return()
endif()
if(status EQUAL 0)
  message(FATAL_ERROR "the kit accepted a device file with the mistake '${MISTAKE}'")
endif()
string(FIND "${output}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the kit refused the mistake '${MISTAKE}' without saying \"${EXPECT}\":\n${output}")
endif()
