# cmake -DFILE=<built file> -DBASELINE=<built file> -DMOST=<bytes> -P size_difference_check.cmake
# FILE is at most MOST bytes larger than BASELINE, built beside it from the
# same code but for what FILE's difference costs.
file(SIZE "${FILE}" size)
file(SIZE "${BASELINE}" baseline)
math(EXPR difference "${size} - ${baseline}")
message(STATUS "${FILE}: ${size} bytes, ${difference} more than ${BASELINE}")
if(difference GREATER MOST)
  message(FATAL_ERROR "${FILE} is ${difference} bytes larger than ${BASELINE}, more than ${MOST}")
endif()
