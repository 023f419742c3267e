#!/usr/bin/env python3
"""fictif-new-driver run as a user runs it: what it refuses, what it writes,
and whether the device file it writes compiles and behaves.

    new_driver_test.py --generator PROGRAM --cxx COMPILER --kit-include DIR
                       --cmake CMAKE [unittest arguments]
"""

import argparse
import importlib.machinery
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import types
import unittest
import unittest.mock
from pathlib import Path

HERE = Path(__file__).resolve().parent
PROJECT_FILES = {"device.h", "CMakeLists.txt", "CMakePresets.json", "README.md", ".gitignore"}
# How the kit's CMake reads the driver's file name from the device file.
FILE_NAME_LINE = re.compile(r'static constexpr char file_name\[\] = "([^"]*)";')
config = None  # the command line's tools
# The most channels of one kind, from the probe's host code, which the
# generator reads too; the interface asks for at least 256.
CHANNEL_LIMIT_FILE = HERE.parent.parent / "tools" / "host" / "channel_limit.h"
MOST_CHANNELS = int(re.search(r"kMostChannelsPerKind = ([0-9]+);", CHANNEL_LIMIT_FILE.read_text())[1])
assert MOST_CHANNELS >= 256, f"{CHANNEL_LIMIT_FILE}: {MOST_CHANNELS} channels of a kind, fewer than 256"


def generate(*arguments, program=None, **options):
    command = [program] if program else [sys.executable, config.generator]
    return subprocess.run([*command, *map(str, arguments)], capture_output=True, text=True, **options)


def tree(root):
    """Every path under root, with the size of each file: what a run changed."""
    return {(str(path.relative_to(root)), path.stat().st_size if path.is_file() else None)
            for path in Path(root).rglob("*")}


class Workspace(unittest.TestCase):
    def setUp(self):
        self.workspace = Path(tempfile.mkdtemp(prefix="new-driver-"))

    def tearDown(self):
        for folder in [self.workspace, *self.workspace.rglob("*")]:
            if folder.is_dir() and not folder.is_symlink():
                folder.chmod(0o755)
        shutil.rmtree(self.workspace)

    def expect_one_line_refusal(self, run, exit_status, message):
        self.assertEqual(run.returncode, exit_status, run.stderr)
        self.assertEqual(run.stdout, "")
        self.assertRegex(run.stderr, r"^fictif-new-driver: [^\n]*\n$")
        self.assertRegex(run.stderr, message)


class RefusesBadInput(Workspace):
    # (arguments, a regex of the message); "{w}" is the workspace.
    CASES = [
        (["my-device", "{w}/out"], r"NAME 'my-device' must be letters, digits and _"),
        (["9lives", "{w}/out"], r"NAME '9lives' must be letters"),
        (["", "{w}/out"], r"NAME '' must be letters"),
        (["dev\n", "{w}/out"], r"NAME 'dev\\n' must be letters"),
        (["capteur_\u00e9", "{w}/out"], r"must be letters"),
        (["con", "{w}/out"], r"NAME 'con' is the name of a Windows device"),
        (["Lpt9", "{w}/out"], r"Windows device"),
        (["COM1", "{w}/out"], r"Windows device"),
        (["nUl", "{w}/out"], r"Windows device"),
        (["AUX", "{w}/out"], r"Windows device"),
        (["class", "{w}/out"], r"NAME 'class' is a C\+\+ keyword"),
        (["and", "{w}/out"], r"C\+\+ keyword"),
        (["char8_t", "{w}/out"], r"C\+\+ keyword"),
        (["fictif_host", "{w}/out"], r"NAME 'fictif_host' is taken by a target of the fictif kit"),
        (["fictif_probe_commands", "{w}/out"], r"target of the fictif kit"),
        (["fictif-probe", "{w}/out"], r"target of the fictif kit"),
        (["fictif_kit", "{w}/out"], r"target of the fictif kit"),
        (["fictif_kit_support", "{w}/out"], r"target of the fictif kit"),
        (["test", "{w}/out"], r"NAME 'test' is a target name CMake keeps"),
        (["ExperimentalBuild", "{w}/out"], r"CMake keeps"),
        (["dev", "{w}/out", "--relays", "-1"], r"--relays must not be negative: -1"),
        (["dev", "{w}/out", "--relays", str(MOST_CHANNELS + 1)],
         rf"--relays takes at most {MOST_CHANNELS} channels, the most the probe counts, not {MOST_CHANNELS + 1}"),
        (["dev", "{w}/out", "--analog-inputs", "2.5"], r"--analog-inputs must be an integer, not '2.5'"),
        (["dev", "{w}/out", "--binary-inputs=x"], r"--binary-inputs must be an integer, not 'x'"),
        (["dev", "{w}/out", "--analog-outputs", ""], r"--analog-outputs must be an integer, not ''"),
        (["dev", "{w}/out", "--relays"], r"--relays"),
        (["dev", "{w}/a_file"], r"DIR '[^']*a_file' exists and is not a directory"),
        (["dev", "{w}/full"], r"DIR '[^']*full' is not empty"),
        (["dev", ""], r"DIR must not be empty"),
        (["dev"], r"required: DIR"),
        (["dev", "{w}/out", "--frobnicate"], r"unrecognized arguments: --frobnicate"),
    ]

    def test_each_refusal_exits_2_with_its_message_and_writes_nothing(self):
        (self.workspace / "a_file").write_text("x")
        (self.workspace / "full").mkdir()
        (self.workspace / "full" / ".hidden").write_text("x")
        before = tree(self.workspace)
        for arguments, message in self.CASES:
            arguments = [argument.replace("{w}", str(self.workspace)) for argument in arguments]
            with self.subTest(arguments=arguments):
                self.expect_one_line_refusal(generate(*arguments), 2, message)
                self.assertEqual(tree(self.workspace), before)

    def test_names_that_only_resemble_refused_ones_are_taken(self):
        for name in ["COM10", "CONSOLE", "lpt", "Class", "fictif", "fictif_probe", "_device2", "Tests"]:
            with self.subTest(name=name):
                run = generate(name, self.workspace / name)
                self.assertEqual(run.returncode, 0, run.stderr)
                device = (self.workspace / name / "device.h").read_text()
                self.assertEqual(FILE_NAME_LINE.findall(device), [name])


class WritesProject(Workspace):
    def test_default_project_into_new_nested_folders(self):
        project = self.workspace / "a" / "b" / "probe_box"
        run = generate("probe_box", project)
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "", ""))
        self.assertEqual({path.name for path in project.iterdir()}, PROJECT_FILES)
        texts = {name: (project / name).read_text(encoding="utf-8") for name in PROJECT_FILES}
        for name, text in texts.items():
            self.assertNotRegex(text, r"@[A-Z_]+@", f"placeholder left in {name}")

        device = texts["device.h"]
        self.assertEqual(FILE_NAME_LINE.findall(device), ["probe_box"])
        for line in ['analog_input_names = fictif::kit::names("analog input 0", "analog input 1", "analog input 2");',
                     'analog_output_names = fictif::kit::names("analog output 0");',
                     'binary_input_names = fictif::kit::names("binary input 0", "binary input 1");',
                     'relay_names = fictif::kit::names("relay 0", "relay 1", "relay 2", "relay 3");']:
            self.assertIn(line, device)
        self.assertIn("fictif_add_driver(probe_box DEVICE device.h)", texts["CMakeLists.txt"])
        self.assertIn("fictif_add_conformance_test(probe_box EXERCISE_OUTPUTS HOSTILE_OUTPUTS ALLOW_NO_ANSWER)", texts["CMakeLists.txt"])
        self.assertIn('project(probe_box ', texts["CMakeLists.txt"])
        self.assertIn("probe_box.ini", texts["README.md"])
        self.assertEqual(texts[".gitignore"].splitlines(), ["build/"])

        presets = json.loads(texts["CMakePresets.json"])
        self.assertEqual(presets["version"], 6)
        for kind in ("configurePresets", "buildPresets", "testPresets"):
            visible = {preset["name"] for preset in presets[kind] if not preset.get("hidden")}
            self.assertEqual(visible, {"linux", "win32", "win64"}, kind)

    def test_an_existing_empty_folder_is_filled(self):
        run = generate("dev", self.workspace)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual({path.name for path in self.workspace.iterdir()}, PROJECT_FILES)

    def test_cmake_reads_the_presets_with_the_kit_from_the_environment(self):
        self.assertEqual(generate("dev", self.workspace).returncode, 0)
        environment = {**os.environ, "fictif_ROOT": "/opt/kit"}

        def cmake(*arguments):
            run = subprocess.run([config.cmake, *arguments], cwd=self.workspace, env=environment,
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            return run.stdout

        listed = cmake("--list-presets=all")
        for kind in ("configure", "build", "test"):
            section = re.search(rf"Available {kind} presets:\n\n((?:  .*\n)+)", listed)
            self.assertIsNotNone(section, listed)
            self.assertEqual(re.findall(r'"([^"]+)"', section[1]), ["linux", "win32", "win64"])
        for preset, toolchain in (("win32", "i686"), ("win64", "x86_64")):
            self.assertIn(f'CMAKE_TOOLCHAIN_FILE:FILEPATH="/opt/kit/share/fictif/cmake/toolchain-mingw-{toolchain}.cmake"',
                          cmake("--preset", preset, "-N"))


class DeviceFile(Workspace):
    # (analog inputs, analog outputs, binary inputs, relays)
    SHAPES = [(3, 1, 2, 4), (0, 0, 0, 0), (8, 8, 8, 8), (8, 0, 1, 0), (0, 3, 0, 1), (13, 5, 1, 9)]

    def test_every_shape_compiles_without_warnings_and_behaves(self):
        for shape in self.SHAPES:
            with self.subTest(shape=shape):
                name = "dev_" + "_".join(map(str, shape))
                project = self.workspace / name
                counts = zip(("--analog-inputs", "--analog-outputs", "--binary-inputs", "--relays"), shape)
                run = generate(name, project, *[word for pair in counts for word in pair])
                self.assertEqual(run.returncode, 0, run.stderr)
                program = project / "device_calls"
                macros = [f"-D{macro}={count}" for macro, count in
                          zip(("ANALOG_INPUTS", "ANALOG_OUTPUTS", "BINARY_INPUTS", "RELAYS"), shape)]
                # The kit's header is a system header here: its own warnings
                # are its tests' business, the device file's are this test's.
                compile_run = subprocess.run(
                    [config.cxx, "-std=c++20", "-Wall", "-Wextra", "-Wpedantic", "-Wconversion", "-Wshadow",
                     "-Wsign-conversion", "-Werror", "-isystem", config.kit_include, "-I", str(project),
                     f'-DFILE_NAME="{name}"', *macros, str(HERE / "device_calls.cpp"), "-o", str(program)],
                    capture_output=True, text=True)
                self.assertEqual(compile_run.returncode, 0, compile_run.stdout + compile_run.stderr)
                calls = subprocess.run([str(program)], capture_output=True, text=True)
                self.assertEqual(calls.returncode, 0, calls.stdout + calls.stderr)


def load_generator():
    """The generator as a module, for what a run from outside cannot reach."""
    loader = importlib.machinery.SourceFileLoader("generator", config.generator)
    generator = types.ModuleType(loader.name)
    loader.exec_module(generator)
    return generator


class KitTargets(unittest.TestCase):
    def test_the_names_refused_as_the_kits_are_the_targets_the_kit_makes(self):
        generator = load_generator()
        build = (Path(config.kit_include).parent / "cmake" / "fictif_driver.cmake").read_text(encoding="utf-8")
        made = set(re.findall(r"add_(?:library|executable)\(([A-Za-z0-9_-]+)[ )]", build))
        self.assertTrue(made)
        refused = {name for name in made if generator.name_problem(name) == "is taken by a target of the fictif kit"}
        self.assertEqual(refused, made)


class InstalledLayout(Workspace):
    def install(self, with_templates):
        prefix = self.workspace / "prefix"
        (prefix / "bin").mkdir(parents=True)
        shutil.copy2(config.generator, prefix / "bin")
        (prefix / "share" / "fictif" / "tools" / "host").mkdir(parents=True)
        shutil.copy2(CHANNEL_LIMIT_FILE, prefix / "share" / "fictif" / "tools" / "host")
        if with_templates:
            shutil.copytree(Path(config.generator).parent / "templates",
                            prefix / "share" / "fictif" / "new-driver" / "templates")
        return prefix / "bin" / Path(config.generator).name

    def test_finds_its_templates_under_share_after_an_install(self):
        program = self.install(with_templates=True)
        run = generate("dev", self.workspace / "out", program=program)  # by its own #! line
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual({path.name for path in (self.workspace / "out").iterdir()}, PROJECT_FILES)

    def test_without_templates_says_so_and_writes_nothing(self):
        program = self.install(with_templates=False)
        before = tree(self.workspace)
        run = generate("dev", self.workspace / "out", program=program)
        self.expect_one_line_refusal(run, 1, r"cannot read the templates")
        self.assertEqual(tree(self.workspace), before)


class ConcurrentRuns(Workspace):
    """Two runs at once under one new parent: each finds the parent missing,
    and one makes it while the other is about to."""

    def test_a_folder_made_meanwhile_is_used_and_left_alone_on_failure(self):
        generator = load_generator()
        parent = self.workspace / "new-drivers"
        parent.mkdir()  # made "meanwhile": after the check, before the mkdir
        with unittest.mock.patch.object(generator.os.path, "lexists", lambda path: False):
            generator.write_project(parent / "first", {"device.h": "first"})
            with self.assertRaises(FileNotFoundError):
                generator.write_project(parent / "second", {"device.h": "second", "no/such/folder": ""})
        self.assertEqual((parent / "first" / "device.h").read_text(), "first")
        self.assertEqual(sorted(path.name for path in parent.iterdir()), ["first"])


def limit_file_size():
    # Writes past the limit fail with EFBIG instead of killing the process.
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))


class FailsToWrite(Workspace):
    def test_a_failed_write_says_why_and_takes_back_what_it_wrote(self):
        (self.workspace / "a_file").write_text("x")
        read_only = self.workspace / "read_only"
        read_only.mkdir(mode=0o555)
        cases = [
            ("a file where a folder must go", self.workspace / "a_file" / "out", {}),
            # The folders are made and a file begun before the write fails.
            ("a full disk", self.workspace / "new" / "deeper", {"preexec_fn": limit_file_size}),
        ]
        if os.geteuid() != 0:  # root writes anywhere
            cases.append(("a read-only parent", read_only / "out", {}))
        before = tree(self.workspace)
        for case, directory, options in cases:
            with self.subTest(case=case):
                run = generate("dev", directory, **options)
                self.expect_one_line_refusal(run, 1, r"cannot write the project: ")
                self.assertNotIn("Traceback", run.stderr)
                self.assertEqual(tree(self.workspace), before)


def main():
    global config
    parser = argparse.ArgumentParser()
    parser.add_argument("--generator", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--kit-include", required=True)
    parser.add_argument("--cmake", required=True)
    config, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
