#!/usr/bin/env python3
"""The guides name only what exists: every Markdown guide of the repository is read, and each
name it gives in code (`...` and fenced blocks) or as a link must be found:
  - a file or folder of the repository (from the repository's root or from the guide's own
    folder; a bare file name anywhere in the repository); a name in capitals (NAME, PRESET,
    <folder>) or * stands for any name, and at least one file must then match;
  - an option given to a script (--name) in the script or the Python program it runs, and the
    words given to it: scripts/deps.sh's levels and scripts/build.sh's presets exactly;
  - an option of pelloid, pelloid-headless or pelloid-assetgen in that program's --help;
  - a PELLOID_ variable in the code, the scripts or the build files;
  - a test by its ctest name (e2e_NAME, golden_NAME, test_FOLDER) or its GoogleTest name
    (Suite.Name).
Usage: guides.py ROOT PELLOID PELLOID_HEADLESS [GUIDE...]   (GUIDE: only these files)
       guides.py ROOT PELLOID PELLOID_HEADLESS --planted   (the check itself: a guide naming
                                                           one wrong name of each kind fails)
"""
import fnmatch
import os
import re
import subprocess
import sys
import tempfile

# Names in capitals that are real files, not placeholders.
REAL_CAPITALS = {"README", "HACKING", "NOT-BUGS", "LICENSE", "CMakeLists", "CMakePresets"}
TOP_FOLDERS = ("scripts", "tests", "src", "tools", "assets", "docs", "bench", "fuzz", "packaging",
               "cmake", ".ci")
# File kinds the repository holds; a bare name of another kind (score.dat, mball2.sbk) is a
# file of the data set or of the player, not of the repository.
REPO_SUFFIXES = (".sh", ".py", ".md", ".cpp", ".h", ".txt", ".script", ".demo-script", ".board",
                 ".song", ".cmake", ".supp", ".bash", ".desktop", ".xml", ".6", ".sha256")
PROGRAMS = ("pelloid", "pelloid-headless", "pelloid-assetgen")
SEPARATORS = {"|", "||", "&&", ";", "&", ">", "<", ">>", "2>", "2>&1", "#"}


class Repository:
    def __init__(self, root, pelloid, runner):
        self.root = root
        self.files = self.list_files()
        self.names = set(self.files)
        for f in self.files:
            folder = os.path.dirname(f)
            while folder:
                self.names.add(folder)
                folder = os.path.dirname(folder)
        self.basenames = {os.path.basename(f) for f in self.files}
        self.helps = {"pelloid": self.help_of(pelloid), "pelloid-headless": self.help_of(runner),
                      "pelloid-assetgen": self.read("tools/assetgen/main.cpp")}
        # What reads the variables: every source but this check, which names wrong ones.
        self.code = "\n".join(self.read(f) for f in self.files
                              if f.endswith((".cpp", ".h", ".sh", ".py", ".bash", ".txt", ".json", ".cmake"))
                              and f != "tests/guides.py")
        self.presets = set(re.findall(r'"name": "([a-z]+)"', self.read("CMakePresets.json")))
        self.levels = set(re.findall(r"^  ([a-z]+)\) packages=", self.read("scripts/deps.sh"),
                                     re.M))
        self.ctests = set(re.findall(r"add_test\(NAME ([a-z_]+)", self.read("tests/CMakeLists.txt")))
        self.gtests = set()
        for f in self.files:
            if f.startswith("tests/") and f.endswith(".cpp"):
                for suite, name in re.findall(r"\bTEST(?:_F|_P)?\((\w+),\s*(\w+)\)", self.read(f)):
                    self.gtests.add(suite + "." + name)

    def list_files(self):
        try:
            out = subprocess.run(["git", "ls-files"], cwd=self.root, capture_output=True,
                                 text=True, check=True).stdout
            files = [f for f in out.splitlines() if os.path.exists(os.path.join(self.root, f))]
            if files:
                return files
        except (OSError, subprocess.CalledProcessError):
            pass
        files = []
        for base, dirs, names in os.walk(self.root):
            dirs[:] = [d for d in dirs if d not in (".git", "build") and not d.startswith("build-")]
            files += [os.path.relpath(os.path.join(base, n), self.root) for n in names]
        return files

    def read(self, relative):
        try:
            with open(os.path.join(self.root, relative), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    @staticmethod
    def help_of(program):
        try:
            return subprocess.run([program, "--help"], capture_output=True, text=True,
                                  timeout=30).stdout
        except (OSError, subprocess.TimeoutExpired):
            return ""

    def exists(self, relative):
        """Whether the repository holds the file or folder: only what is under version control
        counts, so that a guide checks alike in a working copy and in a fresh clone."""
        return os.path.normpath(relative) in self.names

    def matches(self, pattern):
        pattern = os.path.normpath(pattern)
        return any(fnmatch.fnmatchcase(name, pattern) for name in self.names)


def placeholder_pattern(name):
    """NAME.script -> *.script, boardNN.txt -> board*.txt, <folder>/x -> */x; None when the
    name holds no placeholder."""
    pattern = re.sub(r"<[^>]*>", "*", name)
    pattern = re.sub(r"\[[^\]]*\]", "", pattern)

    def capitals(m):
        return m.group(0) if m.group(0) in REAL_CAPITALS else "*"
    pattern = re.sub(r"[A-Z][A-Z0-9_-]*(?![a-z])", capitals, pattern)
    pattern = re.sub(r"\*+", "*", pattern)
    return pattern if "*" in pattern else None


def snippets(text):
    """(line number, text) of every piece of code in a guide: inline spans, fenced block lines
    and link targets."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            yield number, line
            continue
        for span in re.findall(r"`([^`]+)`", line):
            yield number, span
        for target in re.findall(r"\]\(([^)\s]+)\)", line):
            if not re.match(r"[a-z]+:", target) and not target.startswith("#"):
                yield number, target
        for variable in re.findall(r"\bPELLOID_[A-Z0-9_]+", line):
            yield number, variable


def words(snippet):
    """The shell words of a snippet, with the pieces of a | alternative (play|test) apart."""
    out = []
    for word in re.split(r"\s+", snippet.strip()):
        word = word.strip("\"'(),;:")
        if not word:
            continue
        if word in SEPARATORS:
            out.append("|")
            continue
        if word.startswith("[") or word.endswith("]"):
            word = word.strip("[]").rstrip(".")
            if not word:
                continue
        out.append(word)
    return out


def clean_path(word):
    word = word.rstrip(".,:;")
    if word.startswith("./"):
        word = word[2:]
    return word.rstrip("/") if len(word) > 1 else word


def is_repo_path(word):
    return word.split("/")[0] in TOP_FOLDERS or word in (
        "README.md", "HACKING.md", "NOT-BUGS.md", "LICENSE", "CMakeLists.txt", "CMakePresets.json",
        ".clang-format", ".clang-tidy", ".gitignore")


class Checker:
    def __init__(self, repo):
        self.repo = repo
        self.failures = []

    def fail(self, guide, number, what):
        self.failures.append("%s:%d: %s" % (guide, number, what))

    def check_guide(self, guide, text, folder):
        for number, snippet in snippets(text):
            self.check_snippet(guide, number, snippet, folder)

    def check_snippet(self, guide, number, snippet, folder):
        ws = words(snippet)
        for i, word in enumerate(ws):
            self.check_variable(guide, number, word)
            self.check_test_name(guide, number, word)
            path = self.check_path(guide, number, word, folder)
            program = os.path.basename(word)
            if path and path.endswith((".sh", ".py")):
                self.check_arguments(guide, number, path, ws[i + 1:])
            elif program in PROGRAMS and (word == program or word.startswith("build/")):
                self.check_program_options(guide, number, program, ws[i + 1:])

    def check_variable(self, guide, number, word):
        for variable in re.findall(r"\bPELLOID_[A-Z0-9_]+", word):
            if variable not in self.repo.code:
                self.fail(guide, number, "names the variable %s, which nothing reads" % variable)

    def check_test_name(self, guide, number, word):
        word = word.rstrip(".,:;")
        if re.fullmatch(r"e2e_[a-z_]+", word):
            name = word[len("e2e_"):]
            # ctest -R e2e_effects picks the tests whose names begin so.
            if not self.repo.matches("tests/e2e/%s*.sh" % name):
                self.fail(guide, number, "names the test %s, but there is no tests/e2e/%s.sh"
                          % (word, name))
        elif re.fullmatch(r"golden_[a-z]+", word) and word not in self.repo.ctests:
            self.fail(guide, number, "names the test %s, which tests/CMakeLists.txt does not add"
                      % word)
        elif re.fullmatch(r"test_[a-z]+", word) and not self.repo.exists("tests/" + word[5:]):
            self.fail(guide, number, "names the test program %s, but there is no tests/%s"
                      % (word, word[5:]))
        elif (re.fullmatch(r"[A-Z][A-Za-z0-9]+\.[A-Z][A-Za-z0-9]+", word)
              and word not in self.repo.gtests):
            self.fail(guide, number, "names the test %s, which no tests/ source defines" % word)

    def check_path(self, guide, number, word, folder):
        """The repository path the word names, checked; None when it names none. A guide may
        name a file from the repository's root, from its own folder, or a unit of the game
        from src/ (game/balls, shell/demo_state, screens/)."""
        if "/" not in word and not word.endswith(REPO_SUFFIXES):
            return None
        cleaned = clean_path(word)
        if (re.search(r"[$~=]|://|^-", word) or cleaned.startswith(("/", "build/", "build-"))
                or cleaned == "build"):
            return None  # the system's files and the build's are no names of the repository
        if os.path.basename(word) in PROGRAMS:
            return None  # a built program, wherever it is called from
        path = clean_path(word)
        if re.fullmatch(r"\.[a-z0-9-]+", path) and not self.repo.exists(path):
            return None  # a kind of file (.cpp), not a file
        bases = ["", folder, "src"]
        for base in bases:
            candidate = os.path.normpath(os.path.join(base, path))
            if self.repo.exists(candidate):
                return candidate
            if any(self.repo.exists(candidate + suffix) for suffix in (".cpp", ".h")):
                return None  # a unit: its .cpp and .h
        pattern = placeholder_pattern(path)
        if pattern is not None:
            if any(self.repo.matches(os.path.join(base, pattern)) for base in bases):
                return None
            if "/" not in pattern and any(fnmatch.fnmatchcase(b, pattern)
                                          for b in self.repo.basenames):
                return None
            self.fail(guide, number, "names %s, but nothing in the repository matches %s"
                      % (word, pattern))
            return None
        if "/" not in path:
            if path not in self.repo.basenames:
                self.fail(guide, number, "names the file %s, which the repository does not hold"
                          % path)
            return None
        # A path whose first folder the repository does not hold names something else (a file
        # of the data set, icons/pelloid-48.png; a time signature, 4/4), unless it names a
        # script or source.
        first = path.split("/")[0]
        if path.endswith(REPO_SUFFIXES) or any(self.repo.exists(os.path.join(base, first))
                                               for base in bases):
            self.fail(guide, number, "names %s, which does not exist" % path)
        return None

    def check_arguments(self, guide, number, script, args):
        text = self.repo.read(script)
        # A script that runs a Python program takes that program's options too.
        for program in re.findall(r"[\w./-]+\.py\b", text):
            for candidate in (program, os.path.join(os.path.dirname(script), program)):
                if self.repo.exists(candidate):
                    text += self.repo.read(candidate)
        name = os.path.basename(script)
        previous = ""
        for index, arg in enumerate(args):
            if arg == "|":
                break
            for piece in arg.split("|") if not arg.startswith("-") else [arg]:
                self.check_argument(guide, number, script, name, text, piece, previous, index)
            previous = arg

    def check_argument(self, guide, number, script, name, text, arg, previous, index):
        if arg.startswith("--"):
            option = arg.split("=")[0].rstrip(".,")
            if option == "--help" and "argparse" in text:
                return  # argparse's own
            if not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(option), text):
                self.fail(guide, number, "gives %s the option %s, which it does not take"
                          % (script, option))
            return
        if not re.fullmatch(r"[a-z][a-z0-9-]*", arg) or previous.startswith("-"):
            return
        if name == "deps.sh":
            if arg not in self.repo.levels:
                self.fail(guide, number, "names the level %s of scripts/deps.sh, which has "
                          "only %s" % (arg, ", ".join(sorted(self.repo.levels))))
        elif name == "build.sh":
            if index == 0 and arg not in self.repo.presets:
                self.fail(guide, number, "names the preset %s, which CMakePresets.json does "
                          "not hold" % arg)
        elif index == 0 and not self.takes_word(name, text, arg):
            self.fail(guide, number, "gives %s the word %s, which it does not take"
                      % (script, arg))

    @staticmethod
    def takes_word(name, text, word):
        """Whether a script takes the word as its first argument: its usage shows it after the
        script's name (scripts/fuzz.sh runs N, scripts/test-real.sh [BUILD_DIR] [a|b...]), or
        the script compares an argument with it or has a case for it."""
        for usage in re.findall(r"%s((?: \[[A-Z_.]+\])* \[?[a-z][a-z|. -]*)" % re.escape(name), text):
            if word in re.split(r"[^a-z0-9-]+", usage):
                return True
        return bool(re.search(r"(?:==?|!=) \"?%s\b|^\s*%s\)" % (re.escape(word), re.escape(word)),
                              text, re.M))

    def check_program_options(self, guide, number, program, args):
        for arg in args:
            if arg == "|":
                break
            if arg.startswith("--"):
                option = arg.split("=")[0].rstrip(".,")
                if option != "--help" and not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(option),
                                                        self.repo.helps[program]):
                    self.fail(guide, number, "gives %s the option %s, which its --help does "
                              "not list" % (program, option))


def guides_of(repo):
    return sorted(f for f in repo.files if f.endswith(".md") and not f.startswith("build"))


def check(repo, guides):
    checker = Checker(repo)
    for guide in guides:
        path = guide if os.path.isabs(guide) else os.path.join(repo.root, guide)
        with open(path, errors="replace") as f:
            text = f.read()
        folder = os.path.dirname(os.path.relpath(path, repo.root))
        if folder.startswith(".."):
            folder = ""
        checker.check_guide(os.path.relpath(path, repo.root) if not os.path.isabs(guide)
                            else guide, text, folder)
    return checker.failures


# One wrong name of each kind, beside the right one, and what the check must say of it.
PLANTED = [
    ("`scripts/test-crosss.sh`", "scripts/test-crosss.sh"),
    ("`scripts/test-cross.sh --units`", "--units"),
    ("`scripts/deps.sh tests`", "level tests"),
    ("`./scripts/build.sh relase`", "preset relase"),
    ("`scripts/fuzz.sh run 10`", "word run"),
    ("`pelloid --records FILE`", "--records"),
    ("`build/release/pelloid-headless --max-frame 10`", "--max-frame"),
    ("`tests/golden/NAME.scripts`", "tests/golden/NAME.scripts"),
    ("`tests/goldn/`", "tests/goldn"),
    ("[the demo format](docs/demo-formats.md)", "docs/demo-formats.md"),
    ("`listn.sh`", "listn.sh"),
    ("`PELLOID_SOUND_FONT=x.sf2`", "PELLOID_SOUND_FONT"),
    ("`e2e_screens_walks`", "e2e_screens_walks"),
    ("`golden_replay`", "golden_replay"),
    ("`test_scren`", "test_scren"),
    ("`SongSet.TheListeningScriptsReadTheSameEvents`", "SongSet.TheListeningScriptsReadTheSameEvents"),
]
RIGHT = ("`scripts/test-cross.sh --unit [ARCH...]`, `scripts/deps.sh play|test`, "
         "`./scripts/build.sh play --target data`, `scripts/fuzz.sh runs N | time SECS`, "
         "`pelloid --record FILE`, `build/release/pelloid-headless --max-frames 10`, "
         "`tests/golden/NAME.script`, `tests/golden/`, [the demo format](docs/demo-format.md), "
         "`listen.sh`, `PELLOID_SOUNDFONT=x.sf2`, `e2e_screens_walk`, `golden_replays`, "
         "`test_screens`, `SongSet.TheListeningScriptsReadTheSameEventsAndTimesAsTheGame`")


def planted(repo):
    """The check finds each planted wrong name, alone on its line, and nothing on the line of
    right names."""
    problems = []
    with tempfile.TemporaryDirectory() as work:
        guide = os.path.join(work, "planted.md")
        with open(guide, "w") as f:
            f.write(RIGHT + "\n" + "\n".join(line for line, _ in PLANTED) + "\n")
        failures = check(repo, [guide])
    for failure in failures:
        if ":1: " in failure:
            problems.append("a right name was reported: " + failure)
    for number, (line, said) in enumerate(PLANTED, 2):
        found = [f for f in failures if (":%d: " % number) in f]
        if not any(said in f for f in found):
            problems.append("the wrong name in %s was not reported (got: %s)" % (line, found))
        else:
            print("caught: " + found[0].split(": ", 1)[1])
    return problems


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    root = os.path.realpath(sys.argv[1])
    repo = Repository(root, sys.argv[2], sys.argv[3])
    if not repo.helps["pelloid"] or not repo.helps["pelloid-headless"]:
        print("FAIL: pelloid --help or pelloid-headless --help printed nothing")
        return 1
    if sys.argv[4:] == ["--planted"]:
        problems = planted(repo)
        for p in problems:
            print("FAIL: " + p)
        return 1 if problems else 0
    guides = sys.argv[4:] or guides_of(repo)
    failures = check(repo, guides)
    for f in failures:
        print("FAIL: " + f)
    if failures:
        return 1
    print("the guides name only what exists (%d guides)" % len(guides))
    return 0


if __name__ == "__main__":
    sys.exit(main())
