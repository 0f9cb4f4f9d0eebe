#!/usr/bin/python3
"""A balance sweep stopped part way keeps the runs it finished, and the same command run again
makes only the others: its merged files then equal those of a sweep that was never stopped.

Plays the real game (3 quick levels, the shipped tuning with goals cut short) for seeds 1 to 3
of the value player, one run at a time: the sweep is stopped with Ctrl-C's signal, sent to its
whole process group as a terminal does, once its first run is kept.
Usage: balance_sweep_resume_test.py SWEEP_SCRIPT GAME ASSET_DIR"""
import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from balance_sweep_dask_test import fail, quick_tuning, read  # noqa: E402


def command(script, game, out, tuning, jobs):
    return [sys.executable, str(script), "--game", str(game), "--levels", "3", "--seeds", "1-3",
            "--strategies", "value", "--tuning", str(tuning), "--minutes", "30", "--no-plot",
            "--jobs", str(jobs), "--out", str(out)]


def run(args):
    p = subprocess.run(args, capture_output=True, text=True)
    if p.returncode != 0:
        fail(f"{' '.join(args)} exited with {p.returncode}:\n{p.stdout}\n{p.stderr}")
    return p


def main():
    script, game, asset_dir = (Path(a).resolve() for a in sys.argv[1:4])
    with tempfile.TemporaryDirectory(prefix="cashfall-resume-test-") as tmp:
        scratch = Path(tmp)
        tuning = scratch / "quick.json"
        quick_tuning(asset_dir, tuning)
        run(command(script, game, scratch / "whole", tuning, 3))

        out = scratch / "stopped"
        done = out / "sweep-done"
        sweep = subprocess.Popen(command(script, game, out, tuning, 1), stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True, start_new_session=True)
        deadline = time.monotonic() + 600
        while not (done.exists() and list(done.glob("*.json"))):
            if sweep.poll() is not None or time.monotonic() > deadline:
                sweep.kill()
                fail(f"the sweep kept no run before it ended (exit code {sweep.poll()}):\n{sweep.communicate()}")
            time.sleep(0.05)
        stopped_at = time.monotonic()
        os.killpg(sweep.pid, signal.SIGINT)
        stdout, stderr = sweep.communicate(timeout=60)
        stop_seconds = time.monotonic() - stopped_at
        if sweep.returncode != 128 + signal.SIGINT:
            fail(f"the stopped sweep exited with {sweep.returncode}, not {128 + signal.SIGINT}:\n{stdout}\n{stderr}")
        kept = sorted(f.name for f in done.iterdir())
        if len(kept) != 1 or not kept[0].startswith("value-seed1-"):
            fail(f"the stopped sweep kept {kept}, expected seed 1's run alone (the run it was making is no result)")
        # What was done so far is written out, and says what is missing.
        seeds = {r[0] for r in read(out / "sweep.csv")[1:]}
        if seeds != {"1"}:
            fail(f"the stopped sweep's rows hold the seeds {sorted(seeds)}, expected seed 1 alone")
        table = (out / "sweep-table.txt").read_text()
        if "runs not made yet: 2 of 3" not in table:
            fail(f"the stopped sweep's table does not say that two runs are missing:\n{table}")

        again = run(command(script, game, out, tuning, 1))
        if "1 of 3 runs kept" not in again.stderr or "2 runs on this machine" not in again.stderr:
            fail(f"the second sweep did not keep the finished run and make only the other two:\n{again.stderr}")
        for name in ("sweep.csv", "sweep-levels.csv"):
            if read(out / name) != read(scratch / "whole" / name):
                fail(f"{name} of the stopped and resumed sweep differs from that of a sweep never stopped")
        runs = [r[:5] for r in read(out / "sweep-runs.csv")]
        if runs != [r[:5] for r in read(scratch / "whole" / "sweep-runs.csv")]:
            fail(f"the resumed sweep's runs {runs} differ from those of a sweep never stopped")
        print(f"stopped after its first run ({stop_seconds:.1f} s to stop), resumed with 2 of 3 runs to make; "
              f"{len(read(out / 'sweep.csv')) - 1} merged rows equal those of a sweep never stopped")


if __name__ == "__main__":
    main()
