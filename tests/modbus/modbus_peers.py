"""What the Modbus driver's tests share: the servers they start on
127.0.0.1, a folder holding a copy of the driver and its settings file, and
the probe's calls into it.

Every wait is bounded: a server that does not come up, a probe that does not
end, fails the test instead of hanging it."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, which has python3-pymodbus


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


class Server:
    """A server process started for one test, on a free port."""

    def __init__(self, command, work, name):
        self.work = work
        self.port_file = os.path.join(work, f"{name}.port")
        self.log = os.path.join(work, f"{name}.log")
        for stale in (self.port_file, self.log):
            if os.path.exists(stale):
                os.remove(stale)
        open(self.log, "w", encoding="utf-8").close()
        self.output = open(os.path.join(work, f"{name}.out"), "w", encoding="utf-8")
        self.process = subprocess.Popen(command + ["--port-file", self.port_file, "--log", self.log],
                                        stdout=self.output, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while not os.path.exists(self.port_file):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                with open(self.output.name, encoding="utf-8") as f:
                    fail(f"the server {' '.join(command)} did not start:\n{f.read()}")
            time.sleep(0.02)
        with open(self.port_file, encoding="utf-8") as f:
            self.port = int(f.read())

    def log_lines(self):
        with open(self.log, encoding="utf-8") as f:
            return f.read().splitlines()

    def pause(self):
        """The server stops answering; connections still open (the kernel's)."""
        self.process.send_signal(signal.SIGSTOP)

    def resume(self):
        self.process.send_signal(signal.SIGCONT)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGCONT)
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.output.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def pymodbus_server(work, registers, name="pymodbus"):
    """Debian's pymodbus, holding `registers` ({"holding": {address: value}, ...})."""
    path = os.path.join(work, f"{name}.registers.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(registers, f)
    return Server([SYSTEM_PYTHON, os.path.join(HERE, "pymodbus_server.py"), "--registers", path], work, name)


def libmodbus_server(work, program, name="libmodbus", options=()):
    """The project's own server (modbus_server.c), with its `options`
    (["--unit", "1"])."""
    return Server([program] + list(options), work, name)


def driver_folder(work, driver, stem, ini_text):
    """A folder with a copy of `driver` named after `stem` (bench3.dll,
    libbench3.so) and `stem`.ini holding `ini_text`: the copy's path."""
    folder = os.path.join(work, stem)
    os.makedirs(folder, exist_ok=True)
    extension = os.path.splitext(driver)[1]
    copy = os.path.join(folder, (stem if extension == ".dll" else f"lib{stem}") + extension)
    shutil.copyfile(driver, copy)
    with open(os.path.join(folder, f"{stem}.ini"), "w", encoding="utf-8") as f:
        f.write(ini_text)
    return copy


RESULT = re.compile(r"^(\w+)\((.*)\) -> (?:no answer \((.*)\)|(.*))$")


def probe_call(probe, library, calls, timeout=120):
    """The results of `calls` ([("stdead", 0), ...]) made in one run of
    `fictif-probe call`, as the texts it shows ("3.14", '"name"'); no answer
    as the error value it shows ("777", "-777")."""
    words = [str(w) for call in calls for w in call]
    run = subprocess.run(probe + ["call", library] + words, capture_output=True, text=True, timeout=timeout)
    if run.returncode != 0:
        fail(f"fictif-probe call exited with {run.returncode}:\n{run.stdout}{run.stderr}")
    results = [RESULT.match(line) for line in run.stdout.splitlines()[1:]]
    if len(results) != len(calls) or not all(results):
        fail(f"fictif-probe call answered {len(results)} calls of {len(calls)}:\n{run.stdout}")
    return [m.group(3) if m.group(3) is not None else m.group(4) for m in results]


def unquoted(text):
    return text[1:-1] if text.startswith('"') and text.endswith('"') else text
