#!/usr/bin/python3
"""A bench instrument with the quirks real ones have, simulated on
127.0.0.1 (or over a pseudo-terminal pair), for the tests of the text-
protocol driver:

- its readings carry units: "+2.500000E+00V", "12.5 mA";
- its sets answer nothing;
- its first answer after each connection takes 400 ms;
- its watchdog closes the connection when the 50th command of a
  connection comes, without answering it;
- its binary inputs answer HIGH or LOW, its relays ON or OFF;
- it refuses an output beyond 5 V, keeping the value it had.

Its commands, one a line, ";" joining several:

    CONF:CH n        chooses the channel READ? reads (1 or 2): n + 1.5 V
    READ?            "+2.500000E+00V" for channel 1
    MEAS:CURR? n     n * 12.5 mA, "12.5 mA" for n = 1
    VOUT n,v         sets output n (1); no answer
    VOUT? n          "+1.500000E+00V"
    DIG? n           HIGH for n = 1, LOW for n = 2
    RLY n,ON|OFF     sets relay n (1 or 2); no answer
    RLY? n           ON or OFF
    *IDN?            its name

  quirky_instrument.py start --state DIR [--mode up|hang|garbage] [--serial]
                             [--watchdog N] [--first-answer-ms MS]
  quirky_instrument.py stop --state DIR
  quirky_instrument.py serve ...   (what start runs in the background)

`start` writes DIR/port (or DIR/serial, the driver's end of the line) and
returns once the instrument listens; another start with the same state
reuses the port, so that a test can stop the instrument and bring it back
where the driver looks for it. --mode hang accepts and never answers;
--mode garbage answers every command with bytes that are no text. The
instrument logs each command it reads to DIR/commands.log."""

import argparse
import os
import signal
import socket
import subprocess
import sys
import threading
import time
from pathlib import Path

DETACHED = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
GARBAGE = b"\xff\xfe\x81+2.5\x00V\r\n"


class Instrument:
    def __init__(self, log):
        self.lock = threading.Lock()
        self.selected = 1
        self.output = 0.0
        self.relays = {1: "OFF", 2: "OFF"}
        self.log = log

    def answer(self, line):
        """The answer line to one line of commands, or None."""
        answers = [self.one(part.strip()) for part in line.split(";") if part.strip()]
        answers = [a for a in answers if a is not None]
        return ";".join(answers) if answers else None

    def one(self, command):
        head, _, rest = command.partition(" ")
        head = head.upper()
        args = [a.strip() for a in rest.split(",")] if rest else []
        with self.lock:
            if self.log:
                with open(self.log, "a", encoding="utf-8") as f:
                    f.write(command + "\n")
            try:
                if head == "*IDN?":
                    return "Quirky Instruments,QI-2,0,1.0"
                if head == "CONF:CH" and args[0] in ("1", "2"):
                    self.selected = int(args[0])
                    return None
                if head == "READ?":
                    return f"{self.selected + 1.5:+.6E}V"
                if head == "MEAS:CURR?" and args[0] in ("1", "2"):
                    return f"{12.5 * int(args[0]):g} mA"
                if head == "VOUT" and args[0] == "1":
                    value = float(args[1])
                    if -5.0 <= value <= 5.0:
                        self.output = value
                    return None
                if head == "VOUT?" and args[0] == "1":
                    return f"{self.output:+.15E}V"
                if head == "DIG?" and args[0] in ("1", "2"):
                    return "HIGH" if args[0] == "1" else "LOW"
                if head == "RLY" and args[0] in ("1", "2") and args[1].upper() in ("ON", "OFF"):
                    self.relays[int(args[0])] = args[1].upper()
                    return None
                if head == "RLY?" and args[0] in ("1", "2"):
                    return self.relays[int(args[0])]
            except (IndexError, ValueError):
                pass
            return None  # an unknown command: nothing, as many instruments do


def serve_lines(read, write, close, instrument, options):
    """Answers each line read until the peer goes or the watchdog closes."""
    pending = b""
    received = 0
    first = True
    while True:
        data = read()
        if not data:
            return
        if options.mode == "hang":
            continue
        pending += data
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            if options.mode == "garbage":
                write(GARBAGE)
                continue
            received += 1
            if options.watchdog and received >= options.watchdog and close:
                close()  # the watchdog's command is never answered
                return
            answer = instrument.answer(line.decode("ascii", "replace").strip())
            if answer is None:
                continue
            if first:
                time.sleep(options.first_answer_ms / 1000)
                first = False
            write((answer + "\r\n").encode("ascii"))


def serve_tcp(options):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", options.port))
    listener.listen(8)
    instrument = Instrument(options.log)
    Path(options.ready).touch()
    while True:
        connection, _ = listener.accept()

        def run(connection=connection):
            try:
                serve_lines(lambda: connection.recv(4096), connection.sendall,
                            lambda: connection.shutdown(socket.SHUT_RDWR), instrument, options)
            except OSError:
                pass
            finally:
                connection.close()
        threading.Thread(target=run, daemon=True).start()


def serve_serial(options):
    import termios
    import tty
    fd = os.open(options.serial, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attributes = termios.tcgetattr(fd)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attributes)
    Path(options.ready).touch()

    def read():
        data = os.read(fd, 4096)
        return data if data else b" "  # the other end closed: keep serving the next opener
    # A serial line has no connection: no watchdog, and one first answer.
    options.watchdog = 0
    serve_lines(read, lambda data: os.write(fd, data), None, Instrument(options.log), options)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start(options):
    state = Path(options.state)
    state.mkdir(parents=True, exist_ok=True)
    stop(options)
    ready = state / "ready"
    if ready.exists():
        ready.unlink()
    command = [sys.executable, os.path.abspath(__file__), "serve", "--mode", options.mode, "--ready", str(ready),
               "--watchdog", str(options.watchdog), "--first-answer-ms", str(options.first_answer_ms),
               "--log", str(state / "commands.log")]
    if options.serial:
        ours, theirs = state / "instrument.tty", state / "driver.tty"
        for link in (ours, theirs):
            if link.is_symlink():
                link.unlink()
        socat = subprocess.Popen(["socat", f"pty,raw,echo=0,link={ours}", f"pty,raw,echo=0,link={theirs}"],
                                 start_new_session=True, **DETACHED)
        (state / "socat.pid").write_text(str(socat.pid))
        deadline = time.monotonic() + 10
        while not (ours.exists() and theirs.exists()):
            if time.monotonic() > deadline:
                print("quirky_instrument.py: socat made no pseudo-terminals", file=sys.stderr)
                return 1
            time.sleep(0.02)
        (state / "serial").write_text(os.path.realpath(theirs))
        command += ["--serial", str(ours)]
    else:
        port_file = state / "port"
        port = int(port_file.read_text()) if port_file.exists() else free_port()
        port_file.write_text(str(port))
        command += ["--port", str(port)]
    server = subprocess.Popen(command, start_new_session=True, **DETACHED)
    (state / "instrument.pid").write_text(str(server.pid))
    deadline = time.monotonic() + 20
    while not ready.exists():
        if server.poll() is not None or time.monotonic() > deadline:
            print("quirky_instrument.py: the instrument did not start", file=sys.stderr)
            return 1
        time.sleep(0.02)
    return 0


def stop(options):
    state = Path(options.state)
    for name in ("instrument.pid", "socat.pid"):
        pid_file = state / name
        if pid_file.exists():
            try:
                pid = int(pid_file.read_text())
                os.kill(pid, signal.SIGTERM)
                for _ in range(200):  # until its port is free again
                    os.kill(pid, 0)
                    time.sleep(0.01)
            except (OSError, ValueError):
                pass
            pid_file.unlink()
    return 0


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    for name in ("start", "serve"):
        p = commands.add_parser(name)
        p.add_argument("--mode", choices=["up", "hang", "garbage"], default="up")
        p.add_argument("--serial", action="store_true" if name == "start" else "store")
        p.add_argument("--watchdog", type=int, default=50)
        p.add_argument("--first-answer-ms", type=int, default=400)
        if name == "start":
            p.add_argument("--state", required=True)
        else:
            p.add_argument("--port", type=int)
            p.add_argument("--ready", required=True)
            p.add_argument("--log")
    stopping = commands.add_parser("stop")
    stopping.add_argument("--state", required=True)
    options = parser.parse_args(arguments)
    if options.command == "serve":
        return serve_serial(options) if options.serial else serve_tcp(options)
    return {"start": start, "stop": stop}[options.command](options)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
