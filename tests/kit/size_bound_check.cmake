# Holds a built file to the size a guide quotes for it ("under 64 KB"):
#   cmake -DFILE=<built file> -DMOST=<bytes> -P size_bound_check.cmake
# FILE is at most MOST bytes.
file(SIZE "${FILE}" size)
message(STATUS "${FILE}: ${size} bytes, at most ${MOST}")
if(size GREATER MOST)
  message(FATAL_ERROR "${FILE} is ${size} bytes, more than the ${MOST} the guides promise")
endif()
