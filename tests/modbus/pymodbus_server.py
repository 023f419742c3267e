#!/usr/bin/python3
"""A Modbus TCP server on 127.0.0.1, by Debian's python3-pymodbus: a peer
that nobody here wrote, for the Modbus driver's tests.

    pymodbus_server.py --registers FILE --port-file FILE [--log FILE]

It serves the four tables, 1000 entries each from address 0 (a request past
them gets the exception reply "illegal data address"), holding the values
the JSON file REGISTERS gives:
{"holding": {"10": 65535}, "input": {...}, "coil": {"3": 1}, "discrete": {...}}.
It listens on a free port, which it writes to the port file once it
accepts connections; every write it serves is a line of the log
("write holding 10 [1, 2]"), flushed at once, so that a test can read what
reached the module."""

import argparse
import asyncio
import json
import os
import logging
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartAsyncTcpServer

TABLE_SIZE = 1000


class LoggedBlock(ModbusSequentialDataBlock):
    """A table that writes each write it serves to the log."""

    def __init__(self, name, values, log):
        super().__init__(0, values)
        self.name = name
        self.log = log

    def setValues(self, address, values):  # pylint: disable=invalid-name
        super().setValues(address, values)
        if self.log:
            shown = [int(v) for v in (values if isinstance(values, list) else [values])]
            self.log.write(f"write {self.name} {address} {shown}\n")
            self.log.flush()


def table(name, given, log):
    values = [0] * TABLE_SIZE
    for address, value in given.get(name, {}).items():
        values[int(address)] = int(value)
    return LoggedBlock(name, values, log)


async def serve(args):
    with open(args.registers, encoding="utf-8") as f:
        given = json.load(f)
    log = open(args.log, "a", encoding="utf-8") if args.log else None
    slave = ModbusSlaveContext(
        di=table("discrete", given, log), co=table("coil", given, log),
        hr=table("holding", given, log), ir=table("input", given, log), zero_mode=True)
    context = ModbusServerContext(slaves=slave, single=True)
    server = await StartAsyncTcpServer(context=context, address=("127.0.0.1", 0), defer_start=True,
                                       allow_reuse_address=True)
    task = asyncio.create_task(server.serve_forever())
    await server.serving
    port = server.server.sockets[0].getsockname()[1]
    temporary = args.port_file + ".part"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(f"{port}\n")
    os.replace(temporary, args.port_file)
    await task


def main():
    # A client that goes away is no error of the test's: pymodbus would log one.
    logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
    parser = argparse.ArgumentParser()
    parser.add_argument("--registers", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log")
    args = parser.parse_args()
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
