#!/usr/bin/python3
"""The balance sweep on a real Dask cluster gives the rows of the same runs made locally.

Starts a `dask scheduler` and two `dask worker` processes on 127.0.0.1 (ports chosen by the
system), sweeps 2 seeds x 2 strategies x 3 levels through them and again on this machine, and
compares the merged files. The tuning is the shipped one with goals cut short, so the levels are
quick; it also shows that a tuning record reaches the workers without a shared folder.
Usage: balance_sweep_dask_test.py SWEEP_SCRIPT GAME ASSET_DIR
Without Dask it is skipped (exit 77), except under CI=true, where that is a failure."""
import csv
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SKIP = 77


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def need_dask():
    try:
        import distributed  # noqa: F401
    except ImportError:
        missing = "Dask's distributed package (Debian: python3-distributed) is not installed"
    else:
        from shutil import which
        if which("dask"):
            return
        missing = "the dask command is not on PATH"
    if os.environ.get("CI", "").lower() == "true":
        fail(missing + "; under CI this test must run")
    print(f"SKIP: {missing}", file=sys.stderr)
    sys.exit(SKIP)


class Cluster:
    """A scheduler and two workers, each in a process group of its own so that stopping it also
    stops the worker processes their nannies start."""

    def __init__(self, scratch, game):
        self.procs = []
        self.scratch = scratch
        self.game = game

    def start(self, *args, log, env=None):
        out = open(self.scratch / log, "w")
        p = subprocess.Popen(["dask", *args], stdout=out, stderr=subprocess.STDOUT, cwd=self.scratch,
                             env=env, start_new_session=True)
        self.procs.append((p, self.scratch / log))
        return p

    def up(self):
        info = self.scratch / "scheduler.json"
        self.start("scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard", "--no-show",
                   "--scheduler-file", str(info), log="scheduler.log")
        deadline = time.monotonic() + 60
        while not info.exists() or not info.read_text().strip():
            if time.monotonic() > deadline or self.procs[0][0].poll() is not None:
                self.dump()
                fail("the scheduler did not start")
            time.sleep(0.2)
        self.address = json.loads(info.read_text())["address"]
        # The workers find the game through CASHFALL_GAME, as on a machine of their own.
        env = dict(os.environ, CASHFALL_GAME=str(self.game))
        for name in ("w1", "w2"):
            self.start("worker", self.address, "--host", "127.0.0.1", "--nthreads", "1", "--nworkers", "1",
                       "--no-dashboard", "--name", name, "--local-directory", str(self.scratch / name),
                       log=f"{name}.log", env=env)
        from distributed import Client
        with Client(self.address, timeout="30s") as client:
            client.wait_for_workers(2, timeout=90)
            workers = client.scheduler_info()["workers"]
        hosts = {w.split("://")[1].rsplit(":", 1)[0] for w in workers}
        if hosts != {"127.0.0.1"}:
            fail(f"the workers listen on {hosts}, not on 127.0.0.1 only")
        return self.address

    def dump(self):
        for _, log in self.procs:
            print(f"--- {log.name}\n{log.read_text()[-3000:]}", file=sys.stderr)

    def down(self):
        for p, _ in reversed(self.procs):
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
        deadline = time.monotonic() + 15
        for p, _ in self.procs:
            try:
                p.wait(timeout=max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        for p, _ in self.procs:
            # Nothing of the group may outlive the test.
            try:
                os.killpg(p.pid, 0)
            except ProcessLookupError:
                continue
            os.killpg(p.pid, signal.SIGKILL)


def quick_tuning(asset_dir, file):
    data = json.loads((Path(asset_dir) / "PlayerData.json").read_text())
    data["_goalMoney"] = [max(300, g // 40) for g in data["_goalMoney"]]
    file.write_text(json.dumps(data, indent=2))


def sweep(script, game, out, tuning, *extra):
    args = [sys.executable, str(script), "--game", str(game), "--levels", "3", "--seeds", "1,2",
            "--strategies", "value,greedy", "--tuning", str(tuning), "--minutes", "30", "--no-plot",
            "--out", str(out), *extra]
    start = time.monotonic()
    p = subprocess.run(args, capture_output=True, text=True)
    wall = time.monotonic() - start
    if p.returncode != 0:
        fail(f"the sweep {' '.join(extra) or 'on this machine'} exited with {p.returncode}:\n{p.stdout}\n{p.stderr}")
    return wall


def read(file):
    with open(file, newline="") as f:
        return list(csv.reader(f))


def main():
    script, game, asset_dir = (Path(a).resolve() for a in sys.argv[1:4])
    need_dask()
    with tempfile.TemporaryDirectory(prefix="cashfall-dask-test-") as tmp:
        scratch = Path(tmp)
        tuning = scratch / "quick.json"
        quick_tuning(asset_dir, tuning)
        cluster = Cluster(scratch, game)
        try:
            address = cluster.up()
            # The client's --game names a path no worker has: only CASHFALL_GAME can find it.
            remote_wall = sweep(script, scratch / "not-here" / "cashfall", scratch / "dask", tuning,
                                "--scheduler", address)
        except BaseException:
            cluster.dump()
            raise
        finally:
            cluster.down()
        local_wall = sweep(script, game, scratch / "local", tuning, "--jobs", "2")

        rows_remote, rows_local = read(scratch / "dask" / "sweep.csv"), read(scratch / "local" / "sweep.csv")
        header = ["seed", "strategy", "tuning", "game_seconds", "level", "level_index", "money", "total_money",
                  "purchases"]
        if rows_local[0] != header or rows_remote[0] != header:
            fail(f"merged headers {rows_remote[0]} / {rows_local[0]}, expected {header}")
        runs = {(r[0], r[1], r[2]) for r in rows_local[1:]}
        expected = {(s, p, str(tuning)) for s in ("1", "2") for p in ("value", "greedy")}
        if runs != expected:
            fail(f"the merged rows hold the runs {sorted(runs)}, expected {sorted(expected)}")
        if rows_remote != rows_local:
            diff = next(i for i, (a, b) in enumerate(zip(rows_remote + [[]], rows_local + [[]])) if a != b)
            fail(f"{len(rows_remote)} rows from the cluster against {len(rows_local)} made locally; "
                 f"first difference at row {diff}: {rows_remote[diff:diff + 1]} against {rows_local[diff:diff + 1]}")
        levels_remote = read(scratch / "dask" / "sweep-levels.csv")
        if levels_remote != read(scratch / "local" / "sweep-levels.csv"):
            fail("the minutes per level differ between the cluster and this machine")
        if len(levels_remote) != 1 + 4 * 3:
            fail(f"{len(levels_remote) - 1} completed levels, expected 3 for each of 4 runs")
        where = {r[-1] for r in read(scratch / "dask" / "sweep-runs.csv")[1:]}
        if len(where) != 2 or not all(w.startswith("tcp://127.0.0.1:") for w in where):
            fail(f"the runs went to {sorted(where)}, expected both workers")
        if {r[-1] for r in read(scratch / "local" / "sweep-runs.csv")[1:]} != {"local"}:
            fail("the local sweep did not run locally")
        print(f"{len(rows_local) - 1} merged rows of 4 runs equal on the cluster ({remote_wall:.1f} s, 2 workers) "
              f"and locally ({local_wall:.1f} s, 2 at a time)")


if __name__ == "__main__":
    main()
