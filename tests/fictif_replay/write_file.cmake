# cmake -DFILE=path -DTEXT=text -P write_file.cmake: writes TEXT (with \n as
# line ends) to FILE, for a test fixture.
string(REPLACE "\\n" "\n" text "${TEXT}")
file(WRITE "${FILE}" "${text}")
