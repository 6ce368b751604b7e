#!/usr/bin/env python3
"""orvtool's command line as a user meets it: help, errors and exit codes from
one table, scan modes by name, the log file, the JSON output, and the
progress line on a terminal (a pseudo-terminal) that never reaches a pipe.

orvtool_cli_test.py SOURCE_DIR ORVTOOL [RUNNER...]: RUNNER runs Windows builds
under Wine; the pseudo-terminal checks run for native builds only (a Windows
console is not a tty).
"""
import fcntl
import json
import os
import pty
import re
import select
import struct
import subprocess
import sys
import tempfile
import termios
import zipfile

src, tool, runner = sys.argv[1], sys.argv[2], sys.argv[3:]
native = not runner
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def run(args, cwd):
    """Runs orvtool with standard output and standard error on pipes."""
    p = subprocess.run(runner + [tool] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    return p.returncode, p.stdout, p.stderr


def run_on_terminal(args, cwd, columns=60, stdout_terminal=False):
    """Runs orvtool with standard error on a pseudo-terminal `columns` wide
    (and standard output too when asked); returns the exit code, what reached
    standard output and what the terminal got."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    # No line-end translation: the bytes as the program wrote them.
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    p = subprocess.Popen([tool] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                         stdout=slave if stdout_terminal else subprocess.PIPE, stderr=slave)
    os.close(slave)
    terminal, out = [], []
    # Both read as they come: a full pipe would stop the program.
    got = {master: b""}
    if p.stdout:
        got[p.stdout.fileno()] = b""
    while got:
        ready, _, _ = select.select(list(got), [], [], 300)
        if not ready:
            p.kill()
            break
        for fd in ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:  # the last writer closed the terminal
                chunk = b""
            if chunk:
                got[fd] += chunk
            else:
                (terminal if fd == master else out).append(got.pop(fd))
    os.close(master)
    p.wait()
    return p.returncode, b"".join(out), b"".join(terminal)


work = tempfile.mkdtemp()
os.chdir(work)

# Fixtures: the sample reference file, registry files, a small tree.
with open(os.path.join(src, "data", "signatures.src"), "rb") as f:
    open("sample.src", "wb").write(f.read())
code, _, err = run(["ref", "build", "sample.src", "a.ref"], work)
if code != 0:
    print("FAIL: cannot build the reference file: " + err.decode(errors="replace"))
    sys.exit(1)
open("clean.reg", "wb").write(b"REGEDIT4\r\n")
open("infected.reg", "wb").write(
    b"REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
    b"\"DroveDial\"=\"C:\\\\dial.exe\"\r\n")
open("disk.src", "wb").write(
    b'reference "ORV-DISK-CHECK"\nstamp 20261213\nfamily "Quillbar Search Assistant"\n'
    b'object type=3 category=0 vendor="Quillbar Search Assistant" match="QBarHelp.EXE" comment="updater"\n')
run(["ref", "build", "disk.src", "disk.ref"], work)
os.makedirs("tree/a/b", exist_ok=True)
open("tree/a/QBarHelp.exe", "wb").write(b"planted")
open("tree/a/b/readme.txt", "wb").write(b"other")

# --- Help, errors and exit codes -------------------------------------------
# (arguments, exit code, stream, pattern): the pattern is searched in that
# stream ("out" or "err"). A usage error is one line "error: ..." on standard
# error naming the help to read, with nothing on standard output; help goes
# to standard output.
COMMANDS = ["scan", "fingerprint", "xor", "ref build", "ref dump", "ref info", "ref lists",
            "reg export", "reg import", "objlist dump", "objlist build", "zip list", "zip extract",
            "archive list", "archive history", "archive members", "archive write", "archive restore"]
GROUPS = ["ref", "reg", "objlist", "zip", "archive"]
USAGE = 2
table = [
    ([], USAGE, "err", r"^error: a command is needed: scan, fingerprint, xor, ref, reg, objlist, zip, archive, update \(see 'orvtool --help'\)$"),
    (["frobnicate"], USAGE, "err", r"^error: unknown command frobnicate \(see 'orvtool --help'\)$"),
    (["--frob"], USAGE, "err", r"^error: unknown option --frob \(see 'orvtool --help'\)$"),
    (["ref"], USAGE, "err", r"^error: orvtool ref needs a command: build, dump, info, lists \(see 'orvtool ref --help'\)$"),
    (["ref", "frob"], USAGE, "err", r"^error: unknown command frob \(see 'orvtool ref --help'\)$"),
    (["archive", "--frob"], USAGE, "err", r"^error: unknown option --frob \(see 'orvtool archive --help'\)$"),
    (["scan"], USAGE, "err", r"^error: scan needs a PATH or --mode"),
    (["scan", "--mode"], USAGE, "err", r"^error: --mode needs a value \(see 'orvtool scan --help'\)$"),
    (["scan", "--mode", "9"], USAGE, "err", r"^error: --mode: unknown scan mode 9; the modes are 1 to 8 or their names"),
    (["scan", "--mode", "deep"], USAGE, "err", r"^error: --mode: unknown scan mode deep"),
    (["scan", "--frob", "tree"], USAGE, "err", r"^error: unknown option --frob \(see 'orvtool scan --help'\)$"),
    (["scan", "tree", "other"], USAGE, "err", r"^error: unexpected argument other \(see 'orvtool scan --help'\)$"),
    (["scan", "tree", "--target", "tree"], USAGE, "err", r"^error: the folder is PATH or --target, not both"),
    (["scan", "--mode", "5", "--ref", "missing.ref"], USAGE, "err", r"^error: cannot read missing.ref$"),
    (["scan", "tree", "--remove"], USAGE, "err", r"^error: --user and --remove go with --offline"),
    (["scan", "tree", "--program-folder", "p"], USAGE, "err", r"^error: --program-folder goes with --remove"),
    # Natively: what goes with --offline; on Windows: not in this build.
    (["scan", "--offline", "tree", "--mode", "5"], USAGE, "err",
     r"^error: (--offline scans the installation: no PATH|--offline is not available in this build)"),
    (["xor", "a.ref"], USAGE, "err", r"^error: OUT is required \(see 'orvtool xor --help'\)$"),
    (["xor", "a", "b", "c"], USAGE, "err", r"^error: unexpected argument c \(see 'orvtool xor --help'\)$"),
    (["ref", "dump", "a.ref", "--raw"], USAGE, "err", r"^error: unknown option --raw \(see 'orvtool ref dump --help'\)$"),
    (["fingerprint"], USAGE, "err", r"^error: FILE is required \(see 'orvtool fingerprint --help'\)$"),
    (["reg", "export", "--registry"], USAGE, "err", r"^error: --registry needs a value"),
    (["zip", "extract", "x.zip"], USAGE, "err", r"^error: FOLDER is required \(see 'orvtool zip extract --help'\)$"),
    (["archive", "write", "n"], USAGE, "err", r"^error: --program-folder is required"),
    (["archive", "write", "n", "--program-folder", "p", "--value", "HKEY_CURRENT_USER\\X"], USAGE, "err",
     r"^error: --value needs 2 values \(see 'orvtool archive write --help'\)$"),
    (["--ref", "a.ref"], USAGE, "err", r"^error: --ref goes with --version"),
    # Help on every level: standard output, exit 0.
    (["--help"], 0, "out", r"(?m)^Usage: orvtool \[OPTIONS\] \[COMMAND\]$"),
    (["-h"], 0, "out", r"(?m)^  scan +run one scan without windows and print its log$"),
    (["--help"], 0, "out", r"(?m)^  archive +quarantine archives: list, read, write, restore$"),
    (["--help"], 0, "out", r"(?m)^Exit codes: 0 success, 1 input rejected"),
    (["scan", "--help"], 0, "out", r"(?m)^  4 path +the target folder"),
    (["scan", "--help"], 0, "out", r"(?m)^  7 auto-clean +"),
    (["ref", "--help"], 0, "out", r"(?m)^  info +load a reference file as the scanner does"),
    (["--version"], 0, "out", r"^orvtool \S+ \(Orvane \d+ Build \S+\)\r?\n$"),
    (["--version", "--ref", "a.ref"], 0, "out",
     r"^orvtool \S+ \(Orvane \d+ Build \S+\)\r?\nReference Number : ORV-SAMPLE-2026\.12\r?\n$"),
    (["--version", "--ref", "missing.ref"], 1, "err", r"^error: missing.ref: "),
    # The other exit codes stay: findings 1, none 0, rejected input 1.
    (["scan", "--mode", "startup", "--ref", "a.ref", "--registry", "infected.reg"], 1, "out",
     r"(?m)^ Drovecast Dialer Object recognized!"),
    (["scan", "--mode", "STARTUP", "--ref", "a.ref", "--registry", "clean.reg"], 0, "out",
     r"(?m)^Started deep registry scan\r?$"),
    (["scan", "--ref", "disk.ref", "tree"], 1, "out", r"(?m)^ +Data +: qbarhelp\.exe\r?$"),
    (["scan", "--mode", "path", "--ref", "disk.ref", "--target", "tree/a/b"], 0, "out", r"(?m)^New objects : 0\r?$"),
    (["ref", "info", "missing.ref"], 1, "err", r"^error: "),
    # A native absolute path is an argument, not a Windows-style option.
    (["fingerprint", os.path.join(work, "clean.reg")], 0, "out", r"^10\t\t\t.*clean\.reg\n$"),
]
for group in GROUPS:
    table.append(([group, "--help"], 0, "out", r"(?m)^Usage: orvtool %s \[OPTIONS\] COMMAND$" % group))
for command in COMMANDS:
    table.append((command.split() + ["--help"], 0, "out",
                  r"(?ms)^Usage: orvtool {0} \[OPTIONS\].*^Example:\n  orvtool {0} ".format(re.escape(command))))

for args, want, stream, pattern in table:
    code, out, err = run(args, work)
    shown = "orvtool " + " ".join(args)
    # Windows builds end standard error's lines with CR LF.
    text = (out if stream == "out" else err).decode("utf-8", errors="replace").replace("\r\n", "\n")
    if code != want:
        fail("%s exited %d, expected %d; stderr: %s" % (shown, code, want, err.decode(errors="replace")))
    if not re.search(pattern, text):
        fail("%s: %r not in its standard %s: %r" % (shown, pattern, "output" if stream == "out" else "error", text))
    if want == USAGE:
        if out:
            fail("%s: a usage error printed on standard output: %r" % (shown, out))
        if err.count(b"\n") != 1:
            fail("%s: a usage error is one line: %r" % (shown, err))
    if want != USAGE and stream == "out" and err:
        fail("%s printed on standard error: %r" % (shown, err))
    # Nothing of a progress line reaches a pipe.
    if b"\r" in err.replace(b"\r\n", b"") or b"\x1b" in err or b"scanned |" in err:
        fail("%s: a progress line reached the pipe: %r" % (shown, err))

# The same scan by number and by name; `scan PATH` is the path scan of PATH.
def scan_lines(args):
    code, out, _ = run(args, work)
    # What was found; the dates, the time taken and the processes listed
    # differ from run to run.
    return code, [l for l in out.decode("utf-8", errors="replace").splitlines()
                  if re.search(r"recognized|result|Started|examining|objects|identified|: .*\.(exe|reg)", l)]

pairs = [
    (["scan", "--mode", "5", "--ref", "a.ref", "--registry", "infected.reg"],
     ["scan", "--mode", "startup", "--ref", "a.ref", "--registry", "infected.reg"]),
    (["scan", "--mode", "4", "--ref", "disk.ref", "--target", "tree"], ["scan", "--ref", "disk.ref", "tree"]),
    (["scan", "--mode", "8", "--ref", "disk.ref", "--target", "tree"],
     ["scan", "--mode", "auto-clean-deep", "--ref", "disk.ref", "tree"]),
]
for by_number, by_name in pairs:
    if scan_lines(by_number) != scan_lines(by_name):
        fail("%s and %s differ" % (" ".join(by_number), " ".join(by_name)))

# --log saves the scan log as the scanner does: its code page, CR LF.
code, out, _ = run(["scan", "--mode", "startup", "--ref", "a.ref", "--registry", "infected.reg",
                    "--raw", "--log", "saved.txt"], work)
saved = open("saved.txt", "rb").read() if os.path.exists("saved.txt") else b""
# (Windows builds have lines of several lines in the log of processes.)
if code != 1 or saved != out.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"):
    fail("scan --log: the file is not the log with CR LF (exit %d, %d bytes saved)" % (code, len(saved)))
if b"\xaf" * 38 + b"\r\n" not in saved:
    fail("scan --log: the separator line is not in the code page")
code, _, err = run(["scan", "--mode", "startup", "--ref", "a.ref", "--registry", "clean.reg",
                    "--log", os.path.join("no such folder", "log.txt")], work)
if code != USAGE or not err.startswith(b"error: cannot write the log"):
    fail("scan --log into a missing folder: exit %d, %r" % (code, err))

# --json: the findings with every field of the record, their names and the
# section that found them, and the summary's counts; the exit codes as ever.
open("json.src", "wb").write(
    b'reference "ORV-JSON-CHECK"\nstamp 20261213\nfamily "Quillbar Search Assistant"\n'
    b'object type=3 category=0 vendor="Quillbar Search Assistant" match="QBarHelp.EXE" comment="caf\xe9 updater"\n')
run(["ref", "build", "json.src", "json.ref"], work)
open("runkey.src", "wb").write(
    b'reference "ORV-JSON-RUNKEY"\nstamp 20261214\nfamily "Drovecast Dialer"\n'
    b'object type=0 category=1 vendor="Drovecast Dialer" root=2 '
    b'location="Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run" comment="typo"\n')
run(["ref", "build", "runkey.src", "runkey.ref"], work)
for args, want_code, want in [
    (["scan", "--json", "--ref", "json.ref", "tree"], 1,
     [{"type": 3, "category": 0, "categoryName": "Data Miner", "familyName": "Quillbar Search Assistant",
       "match": "qbarhelp.exe", "comment": "caf\u00e9 updater", "section": "disk", "protected": False}]),
    # A reference that names the Run key itself: found, and marked as what
    # a removal keeps.
    (["scan", "--json", "--mode", "startup", "--ref", "runkey.ref", "--registry", "infected.reg"], 1,
     [{"type": 0, "rootName": "HKEY_LOCAL_MACHINE", "location": "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
       "protected": True}]),
    (["scan", "--json", "--ref", "json.ref", "tree/a/b"], 0, []),
    (["scan", "--json", "--mode", "startup", "--ref", "a.ref", "--registry", "infected.reg"], 1, None),
]:
    code, out, err = run(args, work)
    try:
        doc = json.loads(out.decode("utf-8"))
        findings, summary = doc["findings"], doc["summary"]
    except (ValueError, KeyError) as e:
        fail("%s: not the JSON document (%s): %r" % (" ".join(args), e, out[:200]))
        continue
    if code != want_code or summary["results"] != len(findings) or summary["identified"] < len(findings):
        fail("%s: exit %d, summary %r for %d findings" % (" ".join(args), code, summary, len(findings)))
    if want is None:  # the registry scan's find: a Run value, with its root and section
        if not any(f["valueName"] == "DroveDial" and f["rootName"] == "HKEY_LOCAL_MACHINE" and f["section"]
                   for f in findings):
            fail("%s: no finding of the Run value in %r" % (" ".join(args), findings))
        continue
    if len(findings) != len(want) or any(
            any(f.get(k) != v for k, v in w.items()) for f, w in zip(findings, want)):
        fail("%s: findings %r, wanted %r" % (" ".join(args), findings, want))
    fields = {"type", "typeName", "category", "categoryName", "family", "familyName", "rootKey", "rootName",
              "location", "valueName", "dataType", "match", "expected", "flag", "comment", "risk", "section",
              "protected"}
    if any(set(f) != fields for f in findings):
        fail("%s: the fields are %r" % (" ".join(args), [sorted(f) for f in findings]))

# --- The progress line on a terminal ----------------------------------------
DRAW = re.compile(rb"\r([^\r\x1b]*)\x1b\[K")


def check_progress(shown, args, columns, want_first, want_item=None):
    """A progress line is drawn within the width and erased at the end; the
    results on standard output carry nothing of it."""
    code, out, terminal = run_on_terminal(args, work, columns)
    lines = [m.group(1).decode("utf-8") for m in DRAW.finditer(terminal) if m.group(1)]
    if not lines:
        fail("%s: no progress line on the terminal: %r" % (shown, terminal[:300]))
        return code, out
    for line in lines:
        if len(line) > columns - 1:
            fail("%s: a progress line wider than %d columns: %r" % (shown, columns - 1, line))
    if not any(line.startswith(want_first) for line in lines):
        fail("%s: no line starts with %r: %r" % (shown, want_first, lines[:5]))
    if want_item and not any(re.search(want_item, line) for line in lines):
        fail("%s: no line names %r: %r" % (shown, want_item, lines[:5]))
    if not terminal.endswith(b"\r\x1b[K"):
        fail("%s: the progress line is not erased at the end: %r" % (shown, terminal[-80:]))
    if b"\r" in out or b"\x1b" in out or b" | " in out:
        fail("%s: the progress line reached standard output: %r" % (shown, out[:200]))
    return code, out


if native:
    # A tree large enough for several redraws, with long folder names to cut.
    for i in range(2000):
        folder = "big/folder%03d/a folder name long enough to be cut %03d/deeper" % (i, i)
        os.makedirs(folder, exist_ok=True)
        open(folder + "/file.txt", "wb").write(b"x")
    open("big/QBarHelp.exe", "wb").write(b"planted")
    code, out = check_progress("scan", ["scan", "--mode", "auto-clean-deep", "--ref", "disk.ref", "big"], 60,
                               "", r" \d+ scanned \| 1 found \| \.\.\.")
    if code != 1 or b"New objects : 1" not in out:
        fail("scan on a terminal: exit %d, %r" % (code, out[-300:]))
    # Each part of a scan line: section, objects scanned, found so far, folder.
    code, _, terminal = run_on_terminal(["scan", "--ref", "disk.ref", "big"], work, 200)
    if not re.search(rb"\r[^\r|]*scanning files on[^|]* \| \d+ scanned \| \d found \| [^\r]*big\\folder\d+",
                     terminal, re.I):
        fail("scan on a wide terminal: the line lacks a part: %r" % terminal[:400])
    # --quiet, and a run whose standard error is no terminal, draw nothing.
    code, _, terminal = run_on_terminal(["scan", "--quiet", "--ref", "disk.ref", "big"], work)
    if terminal:
        fail("scan --quiet drew on the terminal: %r" % terminal[:200])
    # The scan log on a terminal: UTF-8, and a folder name cannot send the
    # terminal escape sequences; the log itself shows a name's control bytes
    # escaped, on a pipe too, so a name forges no line.
    os.makedirs("esc/evil\x1b]0;owned\x07dir", exist_ok=True)
    open("esc/evil\x1b]0;owned\x07dir/QBarHelp.exe", "wb").write(b"planted")
    code, _, terminal = run_on_terminal(["scan", "-q", "--ref", "disk.ref", "esc"], work, stdout_terminal=True)
    if "\u00af".encode() * 38 not in terminal:
        fail("scan log on a terminal: the separator line is not UTF-8")
    if b"\x1b" in terminal or b"\x07" in terminal or b"evil<1B>]0;owned<07>dir" not in terminal:
        fail("scan log on a terminal: control characters reached it: %r" % terminal[-600:])
    code, out, _ = run(["scan", "--ref", "disk.ref", "esc"], work)
    if b"evil<1B>]0;owned<07>dir" not in out:
        fail("scan log on a pipe: the folder name's control bytes are not shown escaped")

    # zip extract of many members, archive write and restore.
    with zipfile.ZipFile("many.zip", "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(3000):
            z.writestr("member%04d/with a long name to cut/file.txt" % i, "data %d " % i * 20)
    code, out = check_progress("zip extract", ["zip", "extract", "many.zip", "unpacked"], 70,
                               "Extracting many.zip | ", r"\d+ of 3000 members \| \.\.\.")
    if code != 0 or out.count(b"\n") != 3000:
        fail("zip extract on a terminal: exit %d, %d lines" % (code, out.count(b"\n")))
    drive = ["--drive", "C=" + work]
    code, out = check_progress("archive write", ["archive", "write", "big"] + drive +
                               ["--program-folder", "C:\\prog", "--folder", "C:\\unpacked"], 70,
                               "Writing big.bckp | ", r"\d+ files \| \.\.\.")
    if code != 0 or out.strip() != b"C:\\prog\\Quarantine\\big.bckp":
        fail("archive write on a terminal: exit %d, %r" % (code, out))
    subprocess.run(["rm", "-rf", "unpacked"])
    code, out = check_progress("archive restore", ["archive", "restore", "prog/Quarantine/big.bckp"] + drive +
                               ["--program-folder", "C:\\prog", "--hosts", "C:\\hosts"], 70,
                               "Restoring big.bckp | ", r"\d+ files \| \.\.\.")
    if code != 0 or out or not os.path.exists("unpacked/member2999/with a long name to cut/file.txt"):
        fail("archive restore on a terminal: exit %d, %r" % (code, out))

subprocess.run(["rm", "-rf", work])
if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("orvtool command line: all checks passed")
