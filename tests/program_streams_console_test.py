#!/usr/bin/python3
# jichuan-search.exe writing to a Windows console: under Wine in a
# pseudo-terminal (util-linux `script`), where Wine gives a program whose
# standard output is a terminal a real console, and turns what the program
# shows into UTF-8 and a few escape sequences. The characters shown, read back
# from those bytes, must be the rows the same run writes to a file, decoded
# from the encoding asked for; and both runs end with the same status.
#   program_streams_console_test.py --wine-run WINE_RUN --wine WINE64 --prefix PREFIX
#       --program JICHUAN_SEARCH_EXE --page SAMPLE_PAGE [--real-pages FOLDER]
import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile

# The screen is wider than any row, so that no row wraps, and shorter than
# the longest output, so that the console scrolls.
COLUMNS, ROWS = 2000, 60

# What Wine's console sends besides characters: cursor hidden and shown,
# cursor forward over blanks, line erased to its end.
SEQUENCE = re.compile(r"\x1b\[(\?25[hl]|\d*C|K)")


def screen_lines(shown):
    """The lines a terminal shows for `shown`, blanks at their ends dropped."""
    lines, column, at = [[]], 0, 0
    while at < len(shown):
        sequence = SEQUENCE.match(shown, at)
        if sequence:
            code = sequence.group(1)
            if code.endswith("C"):
                column += int(code[:-1] or 1)
            elif code == "K":
                del lines[-1][column:]
            at = sequence.end()
            continue
        character = shown[at]
        at += 1
        if character == "\x1b":
            raise ValueError(f"an escape sequence the test does not know: {shown[at - 1:at + 8]!r}")
        if character == "\r":
            column = 0
        elif character == "\n":
            lines.append([])
            column = 0
        else:
            line = lines[-1]
            line.extend(" " * (column + 1 - len(line)))
            line[column] = character
            column += 1
    return trimmed(["".join(line) for line in lines])


def trimmed(lines):
    lines = [line.rstrip(" \t") for line in lines]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def shows_as(expected, shown):
    """Whether the screen line `shown` is the text line `expected`: the
    console moves a tab to its next stop, so a tab shows as blanks."""
    pattern = " +".join(re.escape(field) for field in expected.split("\t"))
    return re.fullmatch(pattern, shown) is not None


class Wine:
    def __init__(self, options):
        self.options = options
        self.environment = dict(os.environ, WINEPREFIX=options.prefix, WINEDEBUG="-all",
                                WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win64",
                                LC_ALL="C.UTF-8")
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            self.environment.pop(name, None)

    def to_files(self, args):
        """Status, standard output and error of a run through the build's
        runner, which keeps both in files; it also makes sure the prefix and
        its server are up before Wine is started by hand below."""
        run = subprocess.run([self.options.wine_run, self.options.program, *args],
                             env=self.environment, stdin=subprocess.DEVNULL, capture_output=True,
                             timeout=120)
        # The runner's own lines after a failing status are not the program's.
        err = b"".join(line for line in run.stderr.splitlines(keepends=True)
                       if not line.startswith(b"wine-run: "))
        return run.returncode, run.stdout, err

    def on_console(self, args):
        """Status and the terminal's bytes of a run whose standard output and
        error are a pseudo-terminal. Wine starts with address randomisation
        off where the system allows, as the build's runner starts it."""
        words = [self.options.wine, self.options.program, *args]
        if subprocess.run(["setarch", "-R", "true"], capture_output=True).returncode == 0:
            words = ["setarch", "-R", *words]
        command = " ".join(shlex.quote(word) for word in words)
        run = subprocess.run(
            ["script", "-qec", f"stty cols {COLUMNS} rows {ROWS}; exec {command}", "/dev/null"],
            env=self.environment, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return run.returncode, run.stdout


def many_rows_page(folder):
    """A page of more rows than the screen has lines."""
    path = os.path.join(folder, "many-rows.html")
    with open(path, "w", encoding="utf-8") as page:
        for n in range(1, 3 * ROWS):
            page.write(f'<h3 class="t"><a href="http://example.com/{n}">霁川情报 第{n}条，'
                       f"商业搜集</a></h3>\n")
    return path


def cases(options, folder):
    """(name, arguments, encoding of the rows written to a file)."""
    sample = options.page
    yield "Tsv", ["--page", sample], "utf-8"
    yield "TsvGbk", ["--page", sample, "--encoding", "gbk"], "gbk"
    yield "CsvGbk", ["--page", sample, "--format", "csv", "--encoding", "gbk"], "gbk"
    # JSON is UTF-8 whatever is asked for.
    yield "JsonAskedForGbk", ["--page", sample, "--format", "json", "--encoding", "gbk"], "utf-8"
    yield "ManyRowsCleanedGbk", ["--page", many_rows_page(folder), "--clean", "--encoding",
                                 "gbk"], "gbk"
    # A failure names the file in Chinese on standard error.
    yield "MissingChinesePage", ["--page", os.path.join(folder, "情报页面.html")], "utf-8"
    real = sorted(name for name in os.listdir(options.real_pages)
                  if name.endswith(".html")) if os.path.isdir(options.real_pages or "") else []
    for name in real:
        page = os.path.join(options.real_pages, name)
        yield f"Real {name}", ["--page", page], "utf-8"
        yield f"Real {name} gbk", ["--page", page, "--clean", "--encoding", "gbk"], "gbk"


def check(wine, name, args, encoding):
    """What differs between the console and the file for one case."""
    file_status, out, err = wine.to_files(args)
    console_status, terminal = wine.on_console(args)
    # The file's text as a terminal shows it: a CSV line's CR LF ends one line.
    expected = screen_lines(out.decode(encoding) + err.decode("utf-8"))
    if not expected:
        return [f"{name}: the run wrote nothing to compare (status {file_status})"]
    problems = []
    if console_status != file_status:
        problems.append(f"{name}: status {console_status} on the console, {file_status} to files")
    try:
        shown = screen_lines(terminal.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as error:
        return problems + [f"{name}: {error}"]
    if len(shown) != len(expected):
        problems.append(f"{name}: {len(shown)} lines on the console, {len(expected)} to files")
    for number, (want, got) in enumerate(zip(expected, shown), 1):
        if not shows_as(want, got):
            problems.append(f"{name}: line {number} shows\n  {got!r}\nnot\n  {want!r}")
            break
    return problems


def main():
    parser = argparse.ArgumentParser()
    for option in ("--wine-run", "--wine", "--prefix", "--program", "--page"):
        parser.add_argument(option, required=True)
    parser.add_argument("--real-pages", default="")
    options = parser.parse_args()
    wine = Wine(options)
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, args, encoding in cases(options, folder):
            problems = check(wine, name, args, encoding)
            print(f"{'FAILED' if problems else 'ok'}: {name}", flush=True)
            for problem in problems:
                print(problem, flush=True)
            failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
