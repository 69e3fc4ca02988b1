#!/usr/bin/env python3
"""Plants one small fault at a time in the game's sources and reports the faults no test notices.

Each mutant is written in place, the test programs and pelloid-headless are rebuilt incrementally,
and the fast tests run against it. A mutant that no test fails is a survivor: a rule without a test,
or a change nobody can see. The original file is always put back, also on Ctrl+C; a run that was
killed outright leaves a backup that the next run restores first.

This is a tool for finding untested rules, not a gate: nothing counts or enforces its results.
See tests/README.md for its use.
"""

import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_PATHS = ["src/game", "src/screens", "src/shell", "src/video", "src/audio"]
ALL_OPS = ["cmp", "lit", "del", "swap", "cond"]

# Comparisons and the comparison that breaks each one (the opposite outcome).
FLIPS = {"<": ">=", ">=": "<", "<=": ">", ">": "<=", "==": "!=", "!=": "=="}

# First words of a statement that declares nothing and may be removed or moved.
STATEMENT_KEYWORDS = {"delete", "throw"}
# First words of lines that are never removed or moved.
SKIP_KEYWORDS = {
    "using", "typedef", "static_assert", "case", "default", "template", "friend", "public",
    "private", "protected", "namespace", "extern", "enum", "struct", "class", "union", "goto",
}


@dataclass
class Mutant:
    path: Path  # relative to ROOT
    line: int  # 1-based line of the first changed character
    op: str
    start: int  # offsets into the file's text
    end: int
    replacement: str
    original_text: str
    mutant_text: str

    def describe(self):
        return f"{self.path}:{self.line}: {self.original_text} -> {self.mutant_text}"


# ---------------------------------------------------------------------------------------------
# Reading C++ just enough: comments, strings and preprocessor lines are blanked out so that the
# mutation operators only ever see code. The blanked text keeps every offset and line break.


def mask_source(text):
    out = list(text)
    i, n = 0, len(text)
    line_start = True  # only whitespace seen since the last line break
    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if line_start and c == "#":
            # A preprocessor line, with its backslash continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out[i] = " "
                    i += 2
                    continue
                out[i] = " "
                i += 1
            continue
        if not c.isspace():
            line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out[i] = " "
                i += 1
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if text[k] != "\n":
                    out[k] = " "
            i = j
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + raw.group(1) + '"'
            j = text.find(close, i + raw.end())
            j = n if j < 0 else j + len(close)
            for k in range(i, j):
                if text[k] != "\n":
                    out[k] = " "
            i = j
            continue
        if c == "'" and is_digit_separator(text, i):
            i += 1
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            for k in range(i, j):
                out[k] = " "
            i = j
            continue
        i += 1
    return "".join(out)


def is_digit_separator(text, i):
    """A quote inside a number (1'000) separates digits; it does not open a character."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "'."):
        j -= 1
    return j < i and text[j].isdigit()


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def squash(s, limit=120):
    s = " ".join(s.split())
    return s if len(s) <= limit else s[:limit - 3] + "..."


# ---------------------------------------------------------------------------------------------
# Mutation operators. Each yields (start, end, replacement) over the original text.


def op_cmp(masked):
    for m in re.finditer(r"(?<=\s)(<=|>=|==|!=|<|>)(?=\s)", masked):
        yield m.start(), m.end(), FLIPS[m.group(1)]


LITERAL = re.compile(r"(?<![\w.'])(0[xX][0-9a-fA-F']+|\d[\d']*)([uUlL]*)(?![\w.'])")


def op_lit(masked, text):
    for m in LITERAL.finditer(masked):
        if literal_is_meaningless(masked, m.start()):
            continue
        digits = m.group(1).replace("'", "")
        value = int(digits, 16) if digits[:2] in ("0x", "0X") else int(digits, 10)
        hexa = digits[:2] in ("0x", "0X")
        for delta in (-1, 1):
            v = value + delta
            if v < 0:
                if m.group(2):  # an unsigned or long suffix: -1 would not mean what it says
                    continue
                rep = f"(-{-v})"
            else:
                rep = (f"0x{v:X}" if hexa else str(v)) + m.group(2)
            yield m.start(), m.end(), rep


def literal_is_meaningless(masked, pos):
    line_start = masked.rfind("\n", 0, pos) + 1
    head = masked[line_start:pos].strip()
    # Static assertions and array bounds in declarations only change what compiles.
    return head.startswith("static_assert") or head.startswith("alignas")


def op_cond(masked):
    for m in re.finditer(r"\b(?:else\s+)?if\s*\(", masked):
        if re.match(r"\b(?:else\s+)?if\s+constexpr", masked[m.start():m.end() + 10]):
            continue
        open_paren = m.end() - 1
        close = matching_paren(masked, open_paren)
        if close is None:
            continue
        inner_start = open_paren + 1
        # `if (init; condition)`: force only the condition.
        semi = depth_zero_find(masked, inner_start, close, ";")
        if semi is not None:
            inner_start = semi + 1
        inner = masked[inner_start:close].strip()
        if inner in ("true", "false"):
            continue
        lead = " " if semi is not None else ""
        for forced in ("true", "false"):
            yield inner_start, close, lead + forced


def matching_paren(masked, open_paren):
    depth = 0
    for i in range(open_paren, len(masked)):
        if masked[i] == "(":
            depth += 1
        elif masked[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return None


def depth_zero_find(masked, start, end, ch):
    depth = 0
    for i in range(start, end):
        c = masked[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == ch and depth == 0:
            return i
    return None


@dataclass
class Statement:
    start: int  # offset of the first line's start
    end: int  # offset just past the last line's newline
    code: str  # the masked statement, squashed


def simple_statements(masked):
    """Statements that start a line after a `;`, `{`, `}` or `:` and end a line in `;`,
    with balanced parentheses and no braces of their own, that declare nothing."""
    lines = masked.splitlines(keepends=True)
    offsets = []
    pos = 0
    for ln in lines:
        offsets.append(pos)
        pos += len(ln)
    result = []
    prev_end_char = "{"
    i = 0
    while i < len(lines):
        stripped = lines[i].strip()
        if not stripped:
            i += 1
            continue
        if prev_end_char not in ";{}:":
            prev_end_char = stripped[-1]
            i += 1
            continue
        # Gather lines until the parentheses balance and a line ends in `;`.
        j = i
        depth = 0
        ok = False
        while j < len(lines) and j < i + 12:
            s = lines[j].strip()
            if "{" in s or "}" in s:
                break
            depth += s.count("(") - s.count(")")
            if s.endswith(";") and depth == 0:
                ok = True
                break
            if s.endswith(";"):
                break
            j += 1
        if ok:
            code = " ".join("".join(lines[i:j + 1]).split())
            if is_removable(code):
                result.append(Statement(offsets[i], offsets[j] + len(lines[j]), code))
            prev_end_char = ";"
            i = j + 1
            continue
        prev_end_char = lines[i].strip()[-1]
        i += 1
    return result


DECLARATION = re.compile(
    r"^(?:(?:const|constexpr|static|inline|thread_local|volatile|mutable|unsigned|signed|long"
    r"|short)\s+)*[A-Za-z_][\w:]*(?:<[^;=(]*>)?(?:\s*[*&]+\s*|\s+)(?:const\s+)?[A-Za-z_]\w*"
    r"\s*(?:=|\{|\(|\[|;|,)")


def is_removable(code):
    first = re.match(r"[A-Za-z_]\w*", code)
    word = first.group(0) if first else ""
    if word in SKIP_KEYWORDS:
        return False
    if word == "return":
        return code == "return;"  # a value-returning function needs its return to compile
    if word in ("break", "continue"):
        return True
    if word in STATEMENT_KEYWORDS:
        return True
    if DECLARATION.match(code):
        return False
    return True


def op_del(masked):
    for st in simple_statements(masked):
        yield st.start, st.end, ""


def op_swap(masked, text):
    stmts = simple_statements(masked)
    for a, b in zip(stmts, stmts[1:]):
        if a.end != b.start or a.code == b.code:
            continue
        first, second = text[a.start:a.end], text[b.start:b.end]
        yield a.start, b.end, second + first


def generate(path, text, ops):
    masked = mask_source(text)
    sites = []
    for op in ops:
        if op == "cmp":
            found = op_cmp(masked)
        elif op == "lit":
            found = op_lit(masked, text)
        elif op == "cond":
            found = op_cond(masked)
        elif op == "del":
            found = op_del(masked)
        elif op == "swap":
            found = op_swap(masked, text)
        else:
            raise SystemExit(f"mutate: unknown operator {op!r} (known: {','.join(ALL_OPS)})")
        for start, end, rep in found:
            sites.append((op, start, end, rep))
    mutants = []
    for op, start, end, rep in sites:
        original = text[start:end]
        if original == rep:
            continue
        first_line = line_of(text, start)
        if op in ("cmp", "lit", "cond"):
            # Show the whole line, before and after.
            ls = text.rfind("\n", 0, start) + 1
            le = text.find("\n", end)
            le = len(text) if le < 0 else le
            before = text[ls:le]
            after = text[ls:start] + rep + text[end:le]
            shown = (squash(before), squash(after))
        elif op == "del":
            shown = (squash(original), "(removed)")
        else:
            shown = (squash(original.replace("\n", " ")), squash(rep.replace("\n", " ")))
        mutants.append(Mutant(path, first_line, op, start, end, rep, *shown))
    mutants.sort(key=lambda m: (m.line, ALL_OPS.index(m.op), m.start))
    return mutants


# ---------------------------------------------------------------------------------------------
# Running: build, test, restore.


class Runner:
    def __init__(self, args):
        self.args = args
        self.build_dir = (ROOT / args.build_dir).resolve()
        self.child = None
        self.isolated = set()  # test programs run through ctest, one process per test

    def run(self, cmd, timeout, cwd=None):
        """Runs cmd in its own process group; returns its exit code, or None on timeout."""
        self.child = subprocess.Popen(cmd, cwd=cwd or ROOT, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            return self.child.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill_child()
            return None
        finally:
            if self.child and self.child.poll() is None:
                self.kill_child()
            self.child = None

    def kill_child(self):
        if self.child is None:
            return
        try:
            os.killpg(self.child.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.child.wait()

    def test_targets(self):
        names = sorted(d.name for d in (ROOT / "tests").iterdir()
                       if d.is_dir() and any(d.glob("*.cpp")))
        return [f"test_{n}" for n in names]

    def build(self):
        cmd = ["cmake", "--build", str(self.build_dir), f"-j{self.args.jobs}", "--target",
               "pelloid-headless", *self.test_targets()]
        return self.run(cmd, self.args.build_timeout) == 0

    def gtest_binaries(self):
        return [self.build_dir / "tests" / t for t in self.test_targets()
                if (self.build_dir / "tests" / t).exists()]

    def ctest_cmd(self, extra):
        cmd = ["ctest", "--test-dir", str(self.build_dir), f"-j{self.args.jobs}",
               "--stop-on-failure", "--timeout", str(self.args.test_timeout)]
        if not self.args.golden:
            # The golden replays and the kept demos pin whatever the code does.
            cmd += ["-E", "^golden_(replays|demos)$"]
        return cmd + extra

    def run_tests(self, order=None):
        """Returns 'killed', 'timeout' or 'survived'. The unit tests run first, straight from
        their programs and stopping at the first failure, then the end-to-end scripts."""
        deadline = self.args.test_timeout
        if self.args.plain_ctest:
            rc = self.run(self.ctest_cmd([]), deadline * 4)
            return "timeout" if rc is None else ("killed" if rc != 0 else "survived")
        binaries = order or self.gtest_binaries()
        for binary in binaries:
            if binary.name in self.isolated:
                # Its tests pass only each in a process of its own, as ctest runs them.
                label = "^" + binary.name[len("test_"):] + "$"
                rc = self.run(self.ctest_cmd(["-L", label]), deadline * 4)
            else:
                rc = self.run([str(binary), "--gtest_fail_fast", "--gtest_brief=1"], deadline,
                              cwd=binary.parent)
            if rc is None:
                return "timeout"
            if rc != 0:
                return "killed"
        if self.args.no_e2e:
            return "survived"
        rc = self.run(self.ctest_cmd(["-L", "^e2e$"]), deadline * 4)
        if rc is None:
            return "timeout"
        return "killed" if rc != 0 else "survived"


def backup_dir(args):
    return (ROOT / args.build_dir).resolve().parent / "mutate" / "backup"


def restore_leftovers(args):
    """A run killed outright (SIGKILL, power loss) leaves its backup behind: put it back."""
    bdir = backup_dir(args)
    if not bdir.exists():
        return
    for saved in bdir.rglob("*"):
        if not saved.is_file():
            continue
        rel = saved.relative_to(bdir)
        target = ROOT / rel
        if not target.exists() or target.read_bytes() != saved.read_bytes():
            print(f"mutate: restoring {rel} from an interrupted run", file=sys.stderr)
            shutil.copyfile(saved, target)
        saved.unlink()
    for d in sorted(bdir.rglob("*"), reverse=True):
        if d.is_dir() and not any(d.iterdir()):
            d.rmdir()


def parse_lines(spec):
    m = re.fullmatch(r"(\d+)(?:-(\d+))?", spec)
    if not m:
        raise argparse.ArgumentTypeError("expected A-B or A")
    a = int(m.group(1))
    b = int(m.group(2) or a)
    return (min(a, b), max(a, b))


def collect_files(paths):
    files = []
    for p in paths:
        full = (ROOT / p) if not os.path.isabs(p) else Path(p)
        if full.is_dir():
            files += sorted(f for f in full.rglob("*") if f.suffix in (".cpp", ".h"))
        elif full.is_file():
            files.append(full)
        else:
            raise SystemExit(f"mutate: no such file or folder: {p}")
    return [f.resolve().relative_to(ROOT) for f in files]


def main():
    ap = argparse.ArgumentParser(
        description="Plant one fault at a time in the named sources and list the faults that "
        "no test notices (survivors).")
    ap.add_argument("paths", nargs="*", help=f"source files or folders (default: "
                    f"{' '.join(DEFAULT_PATHS)})")
    ap.add_argument("--ops", default=",".join(ALL_OPS),
                    help="operators to use, comma separated: cmp (comparison flipped), lit "
                    "(integer literal +-1), del (statement removed), swap (two adjacent "
                    "statements swapped), cond (if condition forced true/false)")
    ap.add_argument("--lines", type=parse_lines, action="append",
                    help="only mutants whose first line is in A-B (repeatable)")
    ap.add_argument("--grep", help="only mutants whose original source line matches this regex")
    ap.add_argument("--sample", type=int, help="pick N mutants at random")
    ap.add_argument("--seed", type=int, default=1, help="seed for --sample (default 1)")
    ap.add_argument("--max", type=int, help="stop after N mutants")
    ap.add_argument("--list", action="store_true", help="list the mutants and run nothing")
    ap.add_argument("--build-dir", default="build/release",
                    help="a configured build directory (default build/release, as "
                    "scripts/build.sh release leaves it); only the test programs and "
                    "pelloid-headless are built in it")
    ap.add_argument("--results", help="survivors file (default <build-dir>/../mutate/"
                    "survivors.txt)")
    ap.add_argument("--jobs", type=int, default=2, help="build and ctest jobs (default 2)")
    ap.add_argument("--test-timeout", type=int, default=120,
                    help="seconds for each test program, a hung mutant counts as caught "
                    "(default 120)")
    ap.add_argument("--build-timeout", type=int, default=600)
    ap.add_argument("--golden", action="store_true",
                    help="also run the golden replays and the kept demos (they pin whatever the "
                    "code does, so they are left out by default: a mutant only they catch has no "
                    "rule test)")
    ap.add_argument("--plain-ctest", action="store_true",
                    help="run the whole ctest suite for each mutant instead of the test "
                    "programs first")
    ap.add_argument("--no-e2e", action="store_true",
                    help="run only the unit test programs (quicker; confirm the survivors "
                    "with a full run, the end-to-end scripts may catch some)")
    ap.add_argument("--no-baseline", action="store_true",
                    help="skip the check that the unmutated build passes")
    args = ap.parse_args()

    ops = [o.strip() for o in args.ops.split(",") if o.strip()]
    for o in ops:
        if o not in ALL_OPS:
            raise SystemExit(f"mutate: unknown operator {o!r} (known: {','.join(ALL_OPS)})")

    restore_leftovers(args)

    files = collect_files(args.paths or DEFAULT_PATHS)
    grep = re.compile(args.grep) if args.grep else None
    mutants = []
    for rel in files:
        text = (ROOT / rel).read_text()
        lines = text.split("\n")
        for m in generate(rel, text, ops):
            if args.lines and not any(a <= m.line <= b for a, b in args.lines):
                continue
            if grep and not grep.search(lines[m.line - 1]):
                continue
            mutants.append(m)
    if args.sample is not None and args.sample < len(mutants):
        picked = random.Random(args.seed).sample(range(len(mutants)), args.sample)
        mutants = [mutants[i] for i in sorted(picked)]
    if args.max is not None:
        mutants = mutants[:args.max]

    if args.list:
        for m in mutants:
            print(f"[{m.op}] {m.describe()}")
        print(f"{len(mutants)} mutants", file=sys.stderr)
        return 0

    if not mutants:
        print("mutate: no mutants", file=sys.stderr)
        return 0

    runner = Runner(args)
    out_dir = (ROOT / args.build_dir).resolve().parent / "mutate"
    out_dir.mkdir(parents=True, exist_ok=True)
    results = Path(args.results) if args.results else out_dir / "survivors.txt"
    log_path = out_dir / "log.txt"

    # Ctrl+C, SIGTERM and SIGHUP end the run alike (SIGINT too when started in the background), so the source is always put back.
    def interrupted(signum, frame):
        raise KeyboardInterrupt

    signal.signal(signal.SIGINT, interrupted)
    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGHUP, interrupted)

    order = None
    if not args.no_baseline:
        print("mutate: building and testing the unmutated sources...", flush=True)
        if not runner.build():
            raise SystemExit("mutate: the unmutated sources do not build")
        timings = []
        for binary in runner.gtest_binaries():
            t0 = time.monotonic()
            rc = runner.run([str(binary), "--gtest_brief=1"], args.test_timeout, cwd=binary.parent)
            if rc != 0:
                label = "^" + binary.name[len("test_"):] + "$"
                if runner.run(runner.ctest_cmd(["-L", label]), args.test_timeout * 4) != 0:
                    raise SystemExit(f"mutate: {binary.name} fails without any mutant")
                print(f"mutate: {binary.name} passes only one test per process; run through "
                      "ctest", flush=True)
                runner.isolated.add(binary.name)
            timings.append((time.monotonic() - t0, binary))
        if not args.no_e2e and runner.run(runner.ctest_cmd(["-L", "^e2e$"]),
                                          args.test_timeout * 4) != 0:
            raise SystemExit("mutate: the end-to-end tests fail without any mutant")
        # The quickest test programs first: most mutants are caught sooner.
        order = [b for _, b in sorted(timings, key=lambda tb: tb[0])]

    counts = {"killed": 0, "timeout": 0, "survived": 0, "not compiled": 0}
    bdir = backup_dir(args)
    with open(results, "w") as res, open(log_path, "w") as log:
        res.write(f"# survivors of scripts/mutate.sh {' '.join(sys.argv[1:])}\n")
        res.flush()
        try:
            for n, m in enumerate(mutants, 1):
                src = ROOT / m.path
                original = src.read_text()
                saved = bdir / m.path
                saved.parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(src, saved)
                t0 = time.monotonic()
                try:
                    src.write_text(original[:m.start] + m.replacement + original[m.end:])
                    if not runner.build():
                        status = "not compiled"
                    else:
                        status = runner.run_tests(order)
                finally:
                    # Put the original back with a fresh time stamp, so the next build
                    # recompiles it rather than keeping the mutant's objects.
                    src.write_text(original)
                    saved.unlink()
                counts[status] += 1
                line = f"{status:12} [{m.op}] {m.describe()}"
                print(f"[{n}/{len(mutants)} {time.monotonic() - t0:4.0f}s] {line}", flush=True)
                log.write(line + "\n")
                log.flush()
                if status == "survived":
                    res.write(m.describe() + "\n")
                    res.flush()
        except KeyboardInterrupt:
            print("\nmutate: interrupted; the sources are restored", file=sys.stderr)
            runner.kill_child()
            return 130
        finally:
            summary = ", ".join(f"{v} {k}" for k, v in counts.items())
            print(f"mutate: {summary}; survivors in {results}")
            restore_leftovers(args)
            # Leave the build matching the sources again.
            runner.build()
    return 0


if __name__ == "__main__":
    sys.exit(main())
