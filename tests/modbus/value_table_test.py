#!/usr/bin/python3
"""The Modbus driver against Debian's pymodbus server: each type, word order
and scale from a table, writes as the server sees them, coils, discrete
inputs, an exception reply, and a bad settings file.

    value_table_test.py --work DIR --driver DRIVER PROBE...

PROBE is the probe's command (under Wine for a Windows driver). The driver
is copied to DIR as bench3.dll (libbench3.so) beside its bench3.ini."""

import argparse
import math
import os
import sys

import modbus_peers as peers

# Analog inputs: (table, address, type, word order, scale, offset,
# registers from the address on, ea, ead). The registers are the module's;
# ea is the raw value (a float rounded), ead raw x scale + offset. A scale
# that is a pair is (raw_range, range) instead, and offset is None.
INPUTS = [
    ("input", 0, "int16", "big", 1, 0, [0xFF85], -123, -123.0),
    ("input", 1, "uint16", "big", 0.1, 0, [0xFF85], 65413, 6541.3),
    ("holding", 2, "int16", "little", 0.01, -5, [0x04D2], 1234, 7.34),  # word order is no matter for 16 bits
    ("holding", 4, "int32", "big", 1, 0, [0xFFFE, 0x1DC0], -123456, -123456.0),
    ("holding", 6, "int32", "little", 1, 0, [0x1DC0, 0xFFFE], -123456, -123456.0),
    ("input", 8, "uint32", "big", 0.001, 0, [0x0001, 0xE240], 123456, 123.456),
    ("input", 10, "uint32", "little", 1, 1000, [0xE240, 0x0001], 123456, 124456.0),
    ("holding", 12, "float32", "big", 1, 0, [0x4048, 0xF5C3], 3, 3.1400001049041748),
    ("holding", 14, "float32", "little", 2, 1, [0xF5C3, 0x4048], 3, 7.2800002098083496),
    ("input", 16, "float32", "big", 1, 0, [0xC2F6, 0xE979], -123, -123.45600128173828),
    ("input", 18, "uint32", "big", 1, 0, [0xFFFF, 0xFFFF], 777, 4294967295.0),  # past the int range: no int
    ("input", 20, "int16", "big", ("0, 27648", "0, 10"), None, [0x6C00], 27648, 10.0),  # full scale, exactly
    ("input", 21, "uint16", "big", ("6400, 32000", "4, 20"), None, [0x4B00], 19200, 12.0),
]
# Analog outputs: (address, type, word order, scale, offset, the call and
# its argument, what the call answers, the registers the server then
# holds, rsa, rsad). A write answers what the module holds: a float32
# keeps 24 bits, so 16777217 is stored and answered as 16777216.
OUTPUTS = [
    (100, "int16", "big", 0.01, 0, ("stdsad", -12.34), -12.34, [0xFB2E], -1234, -12.34),
    (102, "uint32", "little", 1, 0, ("stdsa", 100000), 100000, [0x86A0, 0x0001], 100000, 100000.0),
    (104, "float32", "big", 1, 0, ("stdsad", 2.5), 2.5, [0x4020, 0x0000], 3, 2.5),
    (106, "int32", "big", 0.5, 10, ("stdsad", 0), 0, [0xFFFF, 0xFFEC], -20, 0.0),
    (108, "uint16", "big", 1, 0, ("csa", 65535), 65535, [0xFFFF], 65535, 65535.0),
    (110, "float32", "big", 1, 0, ("stdsa", 16777217), 16777216, [0x4B80, 0x0000], 16777216, 16777216.0),
    (112, "float32", "little", 1, 0, ("stdsad", 16777217), 16777216, [0x0000, 0x4B80], 16777216, 16777216.0),
    (114, "float32", "big", 1, 0, ("stdsad", 0.1), 0.10000000149011612, [0x3DCC, 0xCCCD], 0, 0.10000000149011612),
    (116, "int16", "big", ("0, 27648", "0, 10"), None, ("stdsad", 5), 5, [0x3600], 13824, 5.0),
]
# Binary inputs: (table, address, the bit the server holds).
BINARY_INPUTS = [("discrete", 5, 1), ("discrete", 6, 0), ("coil", 7, 1)]
RELAY_COIL = 20


def scaling_lines(scale, offset):
    if offset is None:
        return [f"raw_range = {scale[0]}", f"range = {scale[1]}"]
    return [f"scale = {scale}", f"offset = {offset}"]


def ini_text(port):
    lines = ["[device]", "title = Banc de test", f"port = {port}", "timeout_ms = 2000", ""]
    for n, (table, address, type_, order, scale, offset, *_ ) in enumerate(INPUTS):
        lines += [f"[analog_input.{n}]", f"name = entrée {n} ({type_} {order})", f"table = {table}",
                  f"address = {address}", f"type = {type_}", f"word_order = {order}",
                  *scaling_lines(scale, offset), ""]
    # One input past the server's 1000 registers: an exception reply.
    lines += [f"[analog_input.{len(INPUTS)}]", "table = holding", "address = 999", "type = int32", ""]
    for n, (address, type_, order, scale, offset, *_ ) in enumerate(OUTPUTS):
        lines += [f"[analog_output.{n}]", f"address = {address}", f"type = {type_}", f"word_order = {order}",
                  *scaling_lines(scale, offset), ""]
    for n, (table, address, _) in enumerate(BINARY_INPUTS):
        lines += [f"[binary_input.{n}]", f"table = {table}", f"address = {address}", ""]
    lines += ["[relay.0]", "name = pompe", f"address = {RELAY_COIL}", ""]
    return "\n".join(lines)


def registers():
    given = {"holding": {}, "input": {}, "coil": {}, "discrete": {}}
    for table, address, _, _, _, _, words, _, _ in INPUTS:
        for i, word in enumerate(words):
            given[table][address + i] = word
    for table, address, bit in BINARY_INPUTS:
        given[table][address] = bit
    return given


def close(shown, expected):
    value = float(shown)
    return value == expected or math.isclose(value, expected, rel_tol=1e-12, abs_tol=1e-12)


def check_values(probe, library, server):
    failures = []
    exception_channel = len(INPUTS)
    calls = []
    for n in range(len(INPUTS)):
        calls += [("stdea", n), ("stdead", n)]
    # The exception reply gives no answer, and does not hold the link off:
    # the calls after it answer.
    calls += [("stdea", exception_channel), ("stdead", exception_channel), ("stdea", 0)]
    for n, (_, _, _, _, _, (op, value), *_) in enumerate(OUTPUTS):
        calls += [(op, n, value), ("stdrsa", n), ("stdrsad", n)]
    for n in range(len(BINARY_INPUTS)):
        calls += [("stdeb", n)]
    calls += [("stdsb", 0, 1), ("stdrsb", 0), ("stdsb", 0, 0), ("stdrsb", 0), ("stdnea", 3), ("stdtitre",)]
    results = iter(peers.probe_call(probe, library, calls))

    for n, case in enumerate(INPUTS):
        ea, ead = next(results), next(results)
        if int(ea) != case[7] or not close(ead, case[8]):
            failures.append(f"analog input {n} {case[:6]}: ea {ea}, ead {ead}; expected {case[7]}, {case[8]}")
    after = [next(results) for _ in range(3)]
    if after != ["777", "-777", str(INPUTS[0][7])]:
        failures.append(f"an exception reply, then a reading: {after}; expected 777, -777, then an answer")
    for n, case in enumerate(OUTPUTS):
        answer, rsa, rsad = next(results), next(results), next(results)
        if not close(answer, case[6]) or int(rsa) != case[8] or not close(rsad, case[9]):
            failures.append(f"analog output {n} {case[:5]}: {case[5]} answered {answer}, read back {rsa}, {rsad}; "
                            f"expected {case[6]}, {case[8]}, {case[9]}")
    for n, (_, _, bit) in enumerate(BINARY_INPUTS):
        eb = next(results)
        if int(eb) != bit:
            failures.append(f"binary input {n}: {eb}, expected {bit}")
    relay = [next(results) for _ in range(4)]
    if relay != ["1", "1", "0", "0"]:
        failures.append(f"relay 0 switched on and off: {relay}")
    name, title = next(results), next(results)
    if peers.unquoted(name) != "entrée 3 (int32 big)" or peers.unquoted(title) != "Banc de test":
        failures.append(f"names: {name}, {title}")

    # What the server was asked to write, in order.
    expected_writes = [f"write holding {address} {words}" for address, _, _, _, _, _, _, words, _, _ in OUTPUTS]
    expected_writes += [f"write coil {RELAY_COIL} [1]", f"write coil {RELAY_COIL} [0]"]
    writes = [line for line in server.log_lines() if line.startswith("write")]
    if writes != expected_writes:
        failures.append("the server saw these writes:\n  " + "\n  ".join(writes) +
                        "\nexpected:\n  " + "\n  ".join(expected_writes))
    return failures


def check_bad_file(probe, driver, work, port):
    """A file with faults: no answer in any flavour, and the detail names
    each bad line."""
    text = "\n".join([
        "[device]", f"port = {port}", "",
        "[analog_input.0]", "address = 0", "type = float64",   # line 6
        "colour = red",                                       # line 7
        "[analog_output.0]", "address = 100", "",
        "[relay.0]", "address = 20", "",
        "[relay.2]", "address = 21", "",                       # line 15: relay 1 is missing
    ])
    library = peers.driver_folder(work, driver, "faulty", text)
    calls = [("stdea", 0), ("stdead", 0), ("stdeadstr", "0"), ("stdeadouble", 0), ("stdsa", 0, 5),
             ("stdsad", 0, 1.5), ("stdrsa", 0), ("stdsb", 0, 1), ("stdrsb", 0), ("stddetail",), ("stdnsb", 0)]
    results = peers.probe_call(probe, library, calls)
    failures = []
    if results[:9] != ["777", "-777", '"-777.000000"', "-777", "777", "-777", "777", "777", "777"]:
        failures.append(f"a bad file still answers: {results[:9]}")
    detail = results[9]
    for fault in ["faulty.ini:6: type: unknown type 'float64'", "faulty.ini:7: colour:",
                  "faulty.ini:15: [relay.1] is missing"]:
        if fault not in detail:
            failures.append(f"the detail does not say '{fault}': {detail}")
    if results[10] != '"relay.0"':
        failures.append(f"a bad file's channels keep their names: {results[10]}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("probe", nargs=argparse.REMAINDER, help="the probe's command")
    args = parser.parse_args()
    probe, driver = args.probe, args.driver
    os.makedirs(args.work, exist_ok=True)

    with peers.pymodbus_server(args.work, registers()) as server:
        library = peers.driver_folder(args.work, driver, "bench3", ini_text(server.port))
        failures = check_values(probe, library, server)
        failures += check_bad_file(probe, driver, args.work, server.port)
    for f in failures:
        print(f"FAIL: {f}", file=sys.stderr)
    if failures:
        return 1
    print(f"{len(INPUTS)} inputs, {len(OUTPUTS)} outputs, {len(BINARY_INPUTS)} binary inputs and a relay "
          "read and written as the table says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
