#!/usr/bin/python3
"""Balance sweep: the game's balance simulator over seeds x strategies x tuning files.

Each run is one process of the built game (--simulate-levels), on a scratch folder of its own.
Runs go to all cores of this machine by default, or with --scheduler tcp://HOST:8786 to a Dask
cluster whose workers were started with `dask worker` on machines that hold the built game.
Writes into --out:
  sweep.csv         every run's rows, with seed, strategy and tuning columns in front
  sweep-levels.csv  one row per completed level and run: its minutes
  sweep-runs.csv    one row per run: exit code, levels completed, wall seconds, where it ran
  sweep-table.txt   10th percentile, median and 90th percentile of minutes per level over seeds
  sweep.png         the same bands, one per strategy, against the 3 to 8 minute window
  sweep-done/       each run as it finishes; a sweep stopped part way (Ctrl-C, SIGTERM) writes the
                    files above for the runs done so far, and the same command run again keeps
                    those runs and makes only the others (--fresh starts over)
The game itself knows nothing of this script or of Dask."""
import argparse
import csv
import hashlib
import io
import json
import math
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
DEFAULT_GAME = REPO / "build-release" / "cashfall"
STRATEGIES = ("value", "saver", "greedy")
SHIPPED = "shipped"
# The minutes a level is meant to take: the value player's band must fit the narrow window, the
# others' the wide one.
WINDOW = (3.0, 8.0)
WIDE_WINDOW = (2.0, 10.0)
GAME_COLUMNS = ("game_seconds", "level", "level_index", "money", "total_money", "purchases")
RUN_COLUMNS = ("seed", "strategy", "tuning")
# Amounts that stop at a limit: the old 32-bit one and the 64-bit one.
LIMITS = (2**31 - 1, 2**63 - 1)
COMPLETION_LINE = re.compile(r"^\s*level (\d+) \(index (\d+)\): ([0-9.]+) min$")
DONE_FOLDER = "sweep-done"
# The game exits with 0 when it completed its levels and 1 when its time ran out first: both are
# a finished run. Anything else is a failure, and a run stopped by a signal is no result at all.
FINISHED_CODES = (0, 1)

# The games running now, so that a sweep that is stopped stops them too: they run in sessions of
# their own, out of reach of the terminal's Ctrl-C, and the sweep ends them itself.
_running = set()
_running_lock = threading.Lock()
_stopping = threading.Event()


def run_cells(key):
    """The seed, strategy and tuning columns of a run's rows."""
    tuning, strategy, seed = key
    return [seed, strategy, tuning]


def window_of(strategy):
    return WINDOW if strategy == "value" else WIDE_WINDOW


def run_one(job, run_game):
    """Plays one run (a seed, a strategy, a tuning) in the game's simulator and returns its rows
    and completions. Runs on this machine or on a Dask worker: it needs nothing but the game, which
    a worker finds at CASHFALL_GAME when that is set in its environment, else at the client's path.
    The tuning record travels inside the job, so workers need no shared folder. run_game(args,
    scratch, game) plays the game and returns (exit code, stdout, stderr)."""
    game = os.environ.get("CASHFALL_GAME") or job["game"]
    start = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="cashfall-sweep-") as scratch:
        args = [game, "--simulate-levels", str(job["levels"]), "--bot", job["strategy"],
                "--seed", str(job["seed"]), "--simulate-minutes", str(job["minutes"]),
                "--balance-dir", scratch]
        if job["tuning_text"] is not None:
            tuning = os.path.join(scratch, "tuning.json")
            with open(tuning, "w", encoding="utf-8") as f:
                f.write(job["tuning_text"])
            args += ["--tuning", tuning]
        code, out, err = run_game(args, scratch, game)
        # Messages name the tuning file as the sweep was given it, not its copy here.
        err = err.replace(os.path.join(scratch, "tuning.json"), job["key"][0])
        rows = []
        csv_file = os.path.join(scratch, "balance.csv")
        if os.path.exists(csv_file):
            with open(csv_file, newline="", encoding="utf-8") as f:
                reader = csv.reader(f)
                header = next(reader, None)
                if header is not None and tuple(header) != GAME_COLUMNS:
                    code, err = 3, f"{game} wrote the columns {header}, not {list(GAME_COLUMNS)}"
                else:
                    rows = [r for r in reader if r]
    completions = []
    for line in out.splitlines():
        m = COMPLETION_LINE.match(line)
        if m:
            completions.append((int(m.group(1)), int(m.group(2)), float(m.group(3))))
    return {"key": job["key"], "exit_code": code, "rows": rows, "completions": completions,
            "wall": time.monotonic() - start, "where": "local",
            "stderr": "\n".join(err.strip().splitlines()[-5:])}


def run_game_here(args, scratch, game):
    """Runs one game process to its end, or until the sweep stops: (exit code, stdout, stderr)."""
    if _stopping.is_set():
        return -signal.SIGTERM, "", "the sweep was stopped"
    try:
        proc = subprocess.Popen(args, cwd=scratch, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                start_new_session=True)
    except OSError as e:
        return 127, "", f"cannot start {game}: {e}"
    with _running_lock:
        _running.add(proc)
    try:
        out, err = proc.communicate()
    finally:
        with _running_lock:
            _running.discard(proc)
    return proc.returncode, out, err


def stop_running_games():
    """Ends the games this process started and waits for them (a few seconds at most each)."""
    _stopping.set()
    with _running_lock:
        procs = list(_running)
    for proc in procs:
        if proc.poll() is None:
            proc.terminate()
    for proc in procs:
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()


def run_game_on_worker(args, scratch, game):
    """Runs one game process to its end on a Dask worker: (exit code, stdout, stderr). A sweep
    stopped part way lets the runs in progress on workers finish and drops their results. It uses
    nothing of this process's state, since Dask sends it to the worker by value."""
    try:
        proc = subprocess.run(args, cwd=scratch, capture_output=True, text=True)
    except OSError as e:
        return 127, "", f"cannot start {game}: {e}"
    return proc.returncode, proc.stdout, proc.stderr


def run_on_worker(job):
    """run_one on a Dask worker, noting which worker ran it."""
    from distributed import get_worker
    result = run_one(job, run_game_on_worker)
    result["where"] = get_worker().address
    return result


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        part = part.strip()
        m = re.fullmatch(r"(\d+)(?:-(\d+))?", part)
        if not m:
            raise argparse.ArgumentTypeError(f"\"{part}\" is not a seed or a range like 1-10")
        low, high = int(m.group(1)), int(m.group(2) or m.group(1))
        if high < low:
            raise argparse.ArgumentTypeError(f"the range \"{part}\" runs backwards")
        seeds.extend(range(low, high + 1))
    if not seeds:
        raise argparse.ArgumentTypeError("no seed given")
    return sorted(set(seeds))


def parse_strategies(text):
    names = [s.strip() for s in text.split(",") if s.strip()]
    for n in names:
        if n not in STRATEGIES:
            raise argparse.ArgumentTypeError(f"no strategy named \"{n}\" (there are {', '.join(STRATEGIES)})")
    if not names:
        raise argparse.ArgumentTypeError("no strategy given")
    return list(dict.fromkeys(names))


def positive(text):
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value < 1:
        raise argparse.ArgumentTypeError(f"\"{text}\" is not a whole number of 1 or more")
    return value


def game_stamp(game, assets=REPO / "assets"):
    """What tells one build of the game and its data from another: a rebuilt game, or a changed
    layout or shipped tuning in the assets beside this script, makes the kept runs stale."""
    data = hashlib.sha256()
    for f in sorted(Path(assets).glob("**/*.json")):
        data.update(str(f.relative_to(assets)).encode() + b"\0" + f.read_bytes() + b"\0")
    try:
        st = os.stat(game)
        return [str(Path(game).resolve()), st.st_size, st.st_mtime_ns, data.hexdigest()]
    except OSError:
        # A cluster's workers hold the game; only its path is known here.
        return [str(game), data.hexdigest()]


def fingerprint(job, stamp):
    """Everything a run's result depends on, as one digest."""
    what = {"levels": job["levels"], "minutes": job["minutes"], "strategy": job["strategy"], "seed": job["seed"],
            "tuning_text": job["tuning_text"], "game": stamp}
    return hashlib.sha256(json.dumps(what, sort_keys=True).encode()).hexdigest()


def done_file(folder, job):
    tuning, strategy, seed = job["key"]
    return folder / f"{strategy}-seed{seed}-{job['fingerprint'][:16]}.json"


def keep_finished(result, job, folder):
    """Writes a finished run to the done folder, whole or not at all."""
    file = done_file(folder, job)
    kept = dict(result, key=list(result["key"]), fingerprint=job["fingerprint"])
    tmp = file.with_name(file.name + ".part")
    tmp.write_text(json.dumps(kept), encoding="utf-8")
    os.replace(tmp, file)


def load_finished(jobs, folder):
    """The results kept by an earlier sweep for these very jobs: {key: result}."""
    kept = {}
    for job in jobs:
        file = done_file(folder, job)
        try:
            data = json.loads(file.read_text(encoding="utf-8"))
        except (OSError, ValueError):
            continue  # not made yet, or cut short: make it again
        if data.get("fingerprint") != job["fingerprint"] or data.get("exit_code") not in FINISHED_CODES:
            continue
        data["key"] = job["key"]
        data["completions"] = [tuple(c) for c in data["completions"]]
        kept[job["key"]] = data
    return kept


def make_jobs(args):
    tunings = [(SHIPPED, None)]
    if args.tuning:
        tunings = []
        for name in args.tuning:
            try:
                tunings.append((name, Path(name).read_text(encoding="utf-8")))
            except (OSError, UnicodeDecodeError) as e:
                sys.exit(f"balance-sweep: --tuning: cannot read {name}: {e}")
    minutes = args.minutes or args.levels * 15
    stamp = game_stamp(args.game)
    jobs = []
    for tuning, text in tunings:
        for strategy in args.strategies:
            for seed in args.seeds:
                jobs.append({"key": (tuning, strategy, seed), "game": str(args.game), "levels": args.levels,
                             "strategy": strategy, "seed": seed, "minutes": minutes, "tuning_text": text})
                jobs[-1]["fingerprint"] = fingerprint(jobs[-1], stamp)
    return jobs


class Progress:
    """A progress bar on standard error: redrawn in place on a terminal, a line per tenth
    otherwise (a log file keeps a few lines, not thousands)."""

    def __init__(self, total, where):
        self.total, self.done, self.start = total, 0, time.monotonic()
        self.tty = sys.stderr.isatty()
        self.last_tenth = -1
        print(f"balance-sweep: {total} runs {where}", file=sys.stderr, flush=True)
        self.draw()

    def step(self):
        self.done += 1
        self.draw()

    def draw(self):
        elapsed = time.monotonic() - self.start
        width = 30
        filled = width * self.done // max(1, self.total)
        left = ""
        if 0 < self.done < self.total:
            left = f", about {elapsed / self.done * (self.total - self.done):.0f} s left"
        text = f"[{'#' * filled}{'.' * (width - filled)}] {self.done}/{self.total} runs, {elapsed:.0f} s{left}"
        if self.tty:
            print("\r" + text + " " * 8, end="" if self.done < self.total else "\n", file=sys.stderr, flush=True)
        elif self.done * 10 // max(1, self.total) != self.last_tenth:
            self.last_tenth = self.done * 10 // max(1, self.total)
            print(text, file=sys.stderr, flush=True)


def run_locally(jobs, parallel):
    from concurrent.futures import ThreadPoolExecutor, as_completed
    # Each run is a process of its own; threads only wait on them.
    progress = Progress(len(jobs), f"on this machine, {parallel} at a time")
    pool = ThreadPoolExecutor(max_workers=parallel)
    try:
        futures = [pool.submit(run_one, job, run_game_here) for job in jobs]
        for f in as_completed(futures):
            progress.step()
            yield f.result()
    finally:
        # A sweep that stops early (interrupted, or a run failed) starts no further runs and ends
        # those running: a run cut short is no result, and the next sweep makes it again.
        stop_running_games()
        pool.shutdown(wait=True, cancel_futures=True)


def run_on_cluster(jobs, scheduler):
    try:
        from distributed import Client, as_completed
    except ImportError:
        sys.exit("balance-sweep: --scheduler needs Dask's distributed package (Debian: python3-distributed)")
    try:
        client = Client(scheduler, timeout="20s")
    except (OSError, TimeoutError) as e:
        sys.exit(f"balance-sweep: --scheduler: cannot reach {scheduler}: {e}")
    with client:
        workers = len(client.scheduler_info().get("workers", {}))
        progress = Progress(len(jobs), f"on the Dask cluster at {scheduler} ({workers} workers now)")
        futures = client.map(run_on_worker, jobs, pure=False)
        for f in as_completed(futures):
            progress.step()
            yield f.result()


def percentile(values, q):
    """Linear interpolation between the closest ranks (numpy's default), without numpy."""
    s = sorted(values)
    pos = (len(s) - 1) * q
    low = math.floor(pos)
    high = min(low + 1, len(s) - 1)
    return s[low] + (s[high] - s[low]) * (pos - low)


def level_bands(results, jobs):
    """{(tuning, strategy): [(level, p10, median, p90, runs)]} over the seeds that completed it."""
    minutes = {}
    for job in jobs:
        tuning, strategy, _ = job["key"]
        for level, _, m in results[job["key"]]["completions"]:
            minutes.setdefault((tuning, strategy), {}).setdefault(level, []).append(m)
    bands = {}
    for key, per_level in minutes.items():
        bands[key] = [(level, percentile(v, 0.1), percentile(v, 0.5), percentile(v, 0.9), len(v))
                      for level, v in sorted(per_level.items())]
    return bands


def table_text(bands, tunings, strategies, seeds, levels):
    out = io.StringIO()
    out.write(f"Minutes per level over {len(seeds)} seeds: 10th percentile, median, 90th percentile\n")
    out.write(f"(! marks a band outside its window: value {WINDOW[0]:g} to {WINDOW[1]:g} minutes, "
              f"the others {WIDE_WINDOW[0]:g} to {WIDE_WINDOW[1]:g}; n is the number of seeds that completed it)\n")
    for tuning in tunings:
        out.write(f"\ntuning: {tuning}\n")
        out.write("level" + "".join(f"  {s:>22}" for s in strategies) + "\n")
        for level in range(1, levels + 1):
            line = f"{level:5d}"
            for s in strategies:
                row = next((b for b in bands.get((tuning, s), []) if b[0] == level), None)
                if row is None:
                    line += f"  {'-':>22}"
                    continue
                _, p10, med, p90, n = row
                low, high = window_of(s)
                mark = "!" if p10 < low or p90 > high else " "
                cell = f"{p10:5.2f} {med:5.2f} {p90:5.2f}{mark}"
                cell += f" n{n}" if n < len(seeds) else "    "
                line += f"  {cell:>22}"
            out.write(line + "\n")
    return out.getvalue()


def goal_lines(results, jobs, bands, levels):
    """What the figures say against the goals, as lines for the printout."""
    lines = []
    unfinished = [j["key"] for j in jobs if len(results[j["key"]]["completions"]) < levels]
    lines.append(f"runs that did not complete {levels} levels: {len(unfinished)}"
                 + ("" if not unfinished else " (" + ", ".join(f"{t}/{s}/seed {d}" for t, s, d in unfinished[:8])
                                                 + (", ..." if len(unfinished) > 8 else "") + ")"))
    outside = [f"{t}/{s} level {b[0]}" for (t, s), rows in sorted(bands.items()) for b in rows
               if b[1] < window_of(s)[0] or b[3] > window_of(s)[1]]
    lines.append(f"bands outside their window: {len(outside)}" + (" (" + ", ".join(outside) + ")" if outside else ""))
    quick = [(j["key"], c[0], c[2]) for j in jobs for c in results[j["key"]]["completions"] if c[2] < 1]
    lines.append(f"levels completed in under one minute: {len(quick)}"
                 + ("" if not quick else " (" + ", ".join(f"{k[0]}/{k[1]}/seed {k[2]} level {l}: {m:.2f}"
                                                          for k, l, m in quick[:8]) + ")"))
    high = 0
    stuck = []
    for j in jobs:
        rows = results[j["key"]]["rows"]
        for r in rows:
            money, total = int(r[3]), int(r[4])
            high = max(high, money, total)
        # A limit reached and held: two rows in a row at one of the limits.
        for a, b in zip(rows, rows[1:]):
            if any(int(a[i]) == int(b[i]) and int(a[i]) in LIMITS for i in (3, 4)):
                stuck.append(f"{j['key'][0]}/{j['key'][1]}/seed {j['key'][2]} at level {a[1]}")
                break
    lines.append(f"highest money held or earned: {high:,} ({'past' if high > 2**31 - 1 else 'below'} 2^31)")
    lines.append(f"runs whose money sticks at a limit: {len(stuck)}" + (" (" + ", ".join(stuck[:8]) + ")" if stuck else ""))
    return lines


def write_plot(bands, tunings, strategies, levels, file):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("balance-sweep: no plot: matplotlib is missing (Debian: python3-matplotlib)", file=sys.stderr)
        return False
    colours = {"value": "#1f77b4", "saver": "#8c564b", "greedy": "#ff7f0e"}
    fig, axes = plt.subplots(len(tunings), 1, figsize=(12, 5.5 * len(tunings)), squeeze=False)
    for ax, tuning in zip(axes[:, 0], tunings):
        ax.axhspan(*WINDOW, color="#4caf50", alpha=0.15, label=f"{WINDOW[0]:g} to {WINDOW[1]:g} minutes")
        for i, m in enumerate(WIDE_WINDOW):
            ax.axhline(m, color="#4caf50", linestyle=":", linewidth=1,
                       label=f"{WIDE_WINDOW[0]:g} and {WIDE_WINDOW[1]:g} minutes (saver, greedy)" if i == 0 else None)
        top = WINDOW[1]
        for s in strategies:
            rows = bands.get((tuning, s), [])
            if not rows:
                continue
            x = [r[0] for r in rows]
            ax.fill_between(x, [r[1] for r in rows], [r[3] for r in rows], color=colours.get(s), alpha=0.3,
                            step=None, label=f"{s}: 10th to 90th percentile")
            ax.plot(x, [r[2] for r in rows], color=colours.get(s), linewidth=1.5, label=f"{s}: median")
            top = max(top, max(r[3] for r in rows))
        ax.set_xlim(0.5, levels + 0.5)
        ax.set_ylim(0, math.ceil(max(top, WIDE_WINDOW[1]) + 1))
        ax.set_xticks(range(1, levels + 1))
        ax.set_xlabel("level")
        ax.set_ylabel("game minutes")
        ax.set_title(f"Minutes per level over seeds, tuning: {tuning}")
        ax.grid(True, alpha=0.3)
        ax.legend(loc="upper left", fontsize="small", ncol=2)
    fig.tight_layout()
    fig.savefig(file, dpi=100)
    plt.close(fig)
    return True


def write_outputs(results, all_jobs, args):
    """The sweep's files for the runs in results: all of them, or those done when it was stopped."""
    out = Path(args.out)
    jobs = [j for j in all_jobs if j["key"] in results]
    tunings = list(dict.fromkeys(j["key"][0] for j in jobs))
    with open(out / "sweep.csv", "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(RUN_COLUMNS + GAME_COLUMNS)
        for j in jobs:  # in job order, however the runs finished
            for r in results[j["key"]]["rows"]:
                w.writerow(run_cells(j["key"]) + r)
    with open(out / "sweep-levels.csv", "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(RUN_COLUMNS + ("level", "level_index", "minutes"))
        for j in jobs:
            for c in results[j["key"]]["completions"]:
                w.writerow(run_cells(j["key"]) + list(c))
    with open(out / "sweep-runs.csv", "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(RUN_COLUMNS + ("exit_code", "levels_completed", "wall_seconds", "where"))
        for j in jobs:
            r = results[j["key"]]
            w.writerow(run_cells(j["key"]) + [r["exit_code"], len(r["completions"]), f"{r['wall']:.1f}", r["where"]])
    bands = level_bands(results, jobs)
    table = table_text(bands, tunings, args.strategies, args.seeds, args.levels)
    goals = goal_lines(results, jobs, bands, args.levels)
    if len(jobs) < len(all_jobs):
        goals.insert(0, f"runs not made yet: {len(all_jobs) - len(jobs)} of {len(all_jobs)} "
                        "(the sweep was stopped; the same command again makes only these)")
    (out / "sweep-table.txt").write_text(table + "\n" + "\n".join(goals) + "\n", encoding="utf-8")
    print(table)
    print("\n".join(goals))
    if not args.no_plot and write_plot(bands, tunings, args.strategies, args.levels, out / "sweep.png"):
        print(f"wrote {out / 'sweep.png'}")
    print(f"wrote {out / 'sweep.csv'}, {out / 'sweep-levels.csv'}, {out / 'sweep-runs.csv'}, {out / 'sweep-table.txt'}")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--game", type=Path, default=DEFAULT_GAME, help=f"the built game (default {DEFAULT_GAME})")
    parser.add_argument("--levels", type=positive, default=12, help="levels each run plays (default 12)")
    parser.add_argument("--seeds", type=parse_seeds, default=parse_seeds("1-10"), help="seeds, like 1-10 or 1,4,7 (default 1-10)")
    parser.add_argument("--strategies", type=parse_strategies, default=list(STRATEGIES),
                        help=f"comma-separated players (default {','.join(STRATEGIES)})")
    parser.add_argument("--tuning", action="append", metavar="FILE.json",
                        help="a tuning record to play instead of the shipped one; give it again for more")
    parser.add_argument("--minutes", type=positive, help="game-time limit of each run (default 15 per level)")
    parser.add_argument("--out", default=".", help="folder for the sweep's files, made if missing (default .)")
    parser.add_argument("--jobs", type=positive, default=os.cpu_count() or 1,
                        help="runs at a time on this machine (default: all its cores)")
    parser.add_argument("--scheduler", metavar="tcp://HOST:8786", help="run on the Dask cluster of this scheduler instead")
    parser.add_argument("--no-plot", action="store_true", help="write no sweep.png")
    parser.add_argument("--fresh", action="store_true",
                        help=f"make every run again, not keeping those an earlier sweep left in OUT/{DONE_FOLDER}")
    args = parser.parse_args(argv)
    if not args.scheduler and not os.access(args.game, os.X_OK):
        sys.exit(f"balance-sweep: --game: {args.game} is not an executable game (build it: ./run --help builds it)")
    try:
        Path(args.out).mkdir(parents=True, exist_ok=True)
    except OSError as e:
        sys.exit(f"balance-sweep: --out: cannot make {args.out}: {e}")
    jobs = make_jobs(args)
    done = Path(args.out) / DONE_FOLDER
    try:
        if args.fresh and done.exists():
            for f in done.iterdir():
                f.unlink()
        done.mkdir(exist_ok=True)
    except OSError as e:
        sys.exit(f"balance-sweep: --out: cannot keep runs in {done}: {e}")
    results = load_finished(jobs, done)
    if results:
        print(f"balance-sweep: {len(results)} of {len(jobs)} runs kept from an earlier sweep in {done} "
              "(--fresh makes them again)", file=sys.stderr, flush=True)
    todo = [j for j in jobs if j["key"] not in results]
    stopped_by, runs = None, None
    _stopping.clear()

    def stop(signum, _frame):
        raise KeyboardInterrupt(signum)

    previous = signal.signal(signal.SIGTERM, stop)
    try:
        if todo:
            runs = run_on_cluster(todo, args.scheduler) if args.scheduler else run_locally(todo, args.jobs)
            for result in runs:
                tuning, strategy, seed = result["key"]
                if result["exit_code"] not in FINISHED_CODES:
                    # A bad tuning file or a game that cannot start fails every run alike: stop here.
                    sys.exit(f"balance-sweep: the run of {strategy}/seed {seed}/{tuning} failed "
                             f"(exit code {result['exit_code']}):\n{result['stderr']}")
                keep_finished(result, next(j for j in todo if j["key"] == result["key"]), done)
                results[result["key"]] = result
    except KeyboardInterrupt as e:
        stopped_by = e.args[0] if e.args else signal.SIGINT
    finally:
        if runs is not None:
            runs.close()  # ends the runs still going, now rather than when the interpreter exits
        signal.signal(signal.SIGTERM, previous)
    if stopped_by is not None:
        print(f"\nbalance-sweep: stopped with {len(results)} of {len(jobs)} runs done; they are kept in {done}, "
              "and the same command again makes only the others", file=sys.stderr, flush=True)
        if results:
            write_outputs(results, jobs, args)
        return 128 + int(stopped_by)
    write_outputs(results, jobs, args)
    return 0 if all(r["exit_code"] == 0 for r in results.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
