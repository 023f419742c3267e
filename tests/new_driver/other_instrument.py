#!/usr/bin/env python3
"""A line-protocol instrument written apart from the generator's template,
for the test that adapts a generated driver to it by its command table
alone. Its words are its own: channels counted from 1 (READ:CH1?), outputs
as OUT1:LEVEL, relays as SW1 ON, settings confirmed by SYNC? with DONE,
commands and answers ended by CR LF. Standard library only; the same
start/stop command line as the template's instrument.py, whose place it
takes in the generated project:

  other_instrument.py start --state DIR --driver FILE [--mode up|hang|down]
  other_instrument.py stop --state DIR
"""
import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
from pathlib import Path

INPUTS, OUTPUTS, BINARY, SWITCHES = 3, 1, 2, 4
DETACHED = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Bench:
    def __init__(self):
        self.level = [0.0] * OUTPUTS
        self.code = [0] * OUTPUTS
        self.switch = ["OFF"] * SWITCHES

    def reply(self, request):
        replies = []
        for part in filter(None, (p.strip() for p in request.split(";"))):
            reply = self.one(part)
            if reply is not None:
                replies.append(reply)
        return ";".join(replies) if replies else None

    def one(self, request):
        if request == "SYNC?":
            return "DONE"
        if m := re.fullmatch(r"READ:CH(\d+)\?", request):
            return f"{int(m[1]) * 0.5:.4E}"  # CH1 reads 0.5 V
        if m := re.fullmatch(r"READ:CH(\d+):RAW\?", request):
            return f"  {int(m[1]) * 7}"
        if m := re.fullmatch(r"INP(\d+)\?", request):
            return "+1" if int(m[1]) == 2 else "+0"
        if m := re.fullmatch(r"OUT(\d+):LEVEL\?", request):
            return f"{self.level[int(m[1]) - 1]:+.6E}"
        if m := re.fullmatch(r"OUT(\d+):CODE\?", request):
            return str(self.code[int(m[1]) - 1])
        if m := re.fullmatch(r"OUT(\d+):LEVEL (\S+)", request):
            self.level[int(m[1]) - 1] = float(m[2])
            return None
        if m := re.fullmatch(r"OUT(\d+):CODE (\S+)", request):
            self.code[int(m[1]) - 1] = int(float(m[2]))
            return None
        if m := re.fullmatch(r"SW(\d+) (ON|OFF)", request):
            self.switch[int(m[1]) - 1] = m[2]
            return None
        if m := re.fullmatch(r"SW(\d+)\?", request):
            return " 1" if self.switch[int(m[1]) - 1] == "ON" else " 0"
        return "ERR"


def serve(port, hang):
    bench = Bench()
    lock = threading.Lock()
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(8)

    def client(connection):
        with connection:
            buffered = b""
            while data := connection.recv(4096):
                if hang:
                    continue
                buffered += data
                while b"\r\n" in buffered:
                    request, buffered = buffered.split(b"\r\n", 1)
                    with lock:
                        reply = bench.reply(request.decode("ascii", "replace"))
                    if reply is not None:
                        connection.sendall(reply.encode("ascii") + b"\r\n")
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=client, args=(connection,), daemon=True).start()


def main(arguments):
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["start", "stop", "serve"])
    parser.add_argument("--state")
    parser.add_argument("--driver")
    parser.add_argument("--mode", default="up")
    parser.add_argument("--port", type=int)
    parser.add_argument("--serial", action="store_true")
    options = parser.parse_args(arguments)
    if options.command == "serve":
        serve(options.port, options.mode == "hang")
        return 0
    state = Path(options.state)
    pid_file = state / "instrument.pid"
    if options.command == "stop":
        if pid_file.exists():
            os.kill(int(pid_file.read_text()), signal.SIGTERM)
            pid_file.unlink()
        return 0
    shutil.rmtree(state, ignore_errors=True)
    state.mkdir(parents=True)
    driver = Path(options.driver)
    shutil.copy(driver, state / driver.name)
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    stem = driver.stem[3:] if driver.name.startswith("lib") else driver.stem
    (state / f"{stem}.ini").write_text(
        f"[link]\nhost = 127.0.0.1\nport = {port}\nterminator = \\r\\n\ntimeout_ms = 150\n")
    if options.mode == "down":
        return 0
    server = subprocess.Popen([sys.executable, __file__, "serve", "--port", str(port), "--mode", options.mode],
                              start_new_session=True, **DETACHED)
    pid_file.write_text(str(server.pid))
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return 0
        except OSError:
            time.sleep(0.05)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
