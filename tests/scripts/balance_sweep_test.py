#!/usr/bin/python3
"""The balance sweep's figures from a run's results: seeds from the command line, percentiles over
seeds, the table's window marks, the goal checks and which runs of an earlier sweep
are kept. Usage: balance_sweep_test.py SWEEP_SCRIPT"""
import argparse
import importlib.util
import sys
import tempfile
import unittest
from pathlib import Path

spec = importlib.util.spec_from_file_location("balance_sweep", sys.argv.pop(1))
sweep = importlib.util.module_from_spec(spec)
spec.loader.exec_module(sweep)


def result(completions, rows=()):
    return {"completions": completions, "rows": [list(map(str, r)) for r in rows]}


def job(strategy, seed, tuning="shipped"):
    return {"key": (tuning, strategy, seed)}


class SeedsAndStrategies(unittest.TestCase):
    def test_ranges_and_lists(self):
        for text, seeds in [("1-3,5", [1, 2, 3, 5]), ("4", [4]), ("2,1,2", [1, 2]), ("1-10", list(range(1, 11)))]:
            self.assertEqual(sweep.parse_seeds(text), seeds, text)
        for text in ["", "3-1", "a", "1-", "-2"]:
            with self.assertRaises(argparse.ArgumentTypeError, msg=text):
                sweep.parse_seeds(text)

    def test_unknown_strategy_is_refused(self):
        self.assertEqual(sweep.parse_strategies("greedy,value,greedy"), ["greedy", "value"])
        with self.assertRaises(argparse.ArgumentTypeError):
            sweep.parse_strategies("value,lucky")


class Bands(unittest.TestCase):
    def test_percentiles_interpolate_between_ranks(self):
        values = [7.0, 1.0, 3.0, 5.0, 9.0, 2.0, 4.0, 6.0, 8.0, 10.0]
        # Ranks 0.9 and 8.1 of 0..9: a tenth of the way from 1 to 2, and from 9 to 10.
        self.assertAlmostEqual(sweep.percentile(values, 0.1), 1.9)
        self.assertAlmostEqual(sweep.percentile(values, 0.5), 5.5)
        self.assertAlmostEqual(sweep.percentile(values, 0.9), 9.1)
        self.assertEqual(sweep.percentile([4.0], 0.9), 4.0)

    def test_band_counts_only_the_seeds_that_completed_a_level(self):
        jobs = [job("value", 1), job("value", 2)]
        results = {jobs[0]["key"]: result([(1, 0, 4.0), (2, 1, 6.0)]), jobs[1]["key"]: result([(1, 0, 5.0)])}
        bands = sweep.level_bands(results, jobs)
        self.assertEqual(bands[("shipped", "value")], [(1, 4.1, 4.5, 4.9, 2), (2, 6.0, 6.0, 6.0, 1)])
        table = sweep.table_text(bands, ["shipped"], ["value"], [1, 2], 3)
        lines = table.splitlines()
        self.assertRegex(lines[-3], r"^\s+1\s+4\.10\s+4\.50\s+4\.90\s*$")
        self.assertIn("n1", lines[-2])  # only one of two seeds completed level 2
        self.assertRegex(lines[-1], r"^\s+3\s+-$")

    def test_each_player_is_marked_against_its_own_window(self):
        jobs = [job(s, 1) for s in ("value", "saver")]
        results = {j["key"]: result([(1, 0, 2.5), (2, 1, 9.0)]) for j in jobs}
        bands = sweep.level_bands(results, jobs)
        rows = sweep.table_text(bands, ["shipped"], ["value", "saver"], [1], 2).splitlines()[-2:]
        # 2.5 and 9 minutes leave 3 to 8 (value) but fit 2 to 10 (saver).
        for row in rows:
            value_cell, saver_cell = row[5:29], row[29:]
            self.assertIn("!", value_cell, row)
            self.assertNotIn("!", saver_cell, row)


class Goals(unittest.TestCase):
    def lines(self, rows_per_run, completions=((1, 0, 4.0),), levels=1):
        jobs = [job("value", seed) for seed in range(1, len(rows_per_run) + 1)]
        results = {j["key"]: result(list(completions), rows) for j, rows in zip(jobs, rows_per_run)}
        return sweep.goal_lines(results, jobs, sweep.level_bands(results, jobs), levels)

    def test_an_amount_held_at_a_limit_is_reported(self):
        limit32, limit64 = 2**31 - 1, 2**63 - 1
        cases = [
            ("held at the 32-bit limit", [(1, 1, 0, limit32, 5, 0), (2, 1, 0, limit32, 9, 0)], True),
            ("earned held at the 64-bit limit", [(1, 2, 1, 5, limit64, 0), (2, 2, 1, 9, limit64, 0)], True),
            ("passes the 32-bit limit and goes on", [(1, 1, 0, limit32, 5, 0), (2, 1, 0, limit32 + 7, 9, 0)], False),
            ("equal below any limit", [(1, 1, 0, 40, 5, 0), (2, 1, 0, 40, 5, 0)], False),
        ]
        for name, rows, stuck in cases:
            line = next(l for l in self.lines([rows]) if l.startswith("runs whose money sticks"))
            self.assertEqual(line.startswith("runs whose money sticks at a limit: 1"), stuck, name)

    def test_quick_levels_unfinished_runs_and_the_highest_amount(self):
        lines = self.lines([[(1, 1, 0, 3 * 2**31, 5, 0)], [(1, 1, 0, 10, 20, 0)]],
                           completions=[(1, 0, 0.5), (2, 1, 4.0)], levels=3)
        self.assertIn("runs that did not complete 3 levels: 2", lines[0])
        self.assertIn("levels completed in under one minute: 2", lines[2])
        self.assertIn(f"highest money held or earned: {3 * 2**31:,} (past 2^31)", lines[3])


class KeptRuns(unittest.TestCase):
    """What an earlier sweep left in its done folder is kept only for the very same run."""

    def jobs(self, game, tuning_text="{}", levels=3, assets=None):
        args = argparse.Namespace(tuning=None, minutes=None, levels=levels, strategies=["value"], seeds=[1, 2],
                                  game=game)
        jobs = sweep.make_jobs(args)
        for j in jobs:
            j["tuning_text"] = tuning_text
            j["fingerprint"] = sweep.fingerprint(j, sweep.game_stamp(game, assets or game.parent / "assets"))
        return jobs

    def test_only_finished_runs_of_the_same_job_and_game_are_kept(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder, game = Path(tmp), Path(tmp) / "cashfall"
            game.write_bytes(b"build 1")
            (folder / "assets" / "levels").mkdir(parents=True)
            layout = folder / "assets" / "levels" / "Level1.json"
            layout.write_text('{"name": "Level1"}')
            jobs = self.jobs(game)
            done = {"exit_code": 0, "rows": [["1.0", "1", "0", "5", "9", "1"]], "completions": [(1, 0, 4.2)],
                    "wall": 3.0, "where": "local", "stderr": ""}
            sweep.keep_finished(dict(done, key=jobs[0]["key"]), jobs[0], folder)
            sweep.keep_finished(dict(done, key=jobs[1]["key"], exit_code=-15), jobs[1], folder)
            kept = sweep.load_finished(jobs, folder)
            self.assertEqual(list(kept), [jobs[0]["key"]], "a run stopped by a signal is no result")
            self.assertEqual(kept[jobs[0]["key"]]["completions"], [(1, 0, 4.2)])
            self.assertEqual(kept[jobs[0]["key"]]["rows"], done["rows"])

            cases = [
                ("another tuning", lambda: self.jobs(game, tuning_text='{"cycleGrowth": 2}')),
                ("more levels", lambda: self.jobs(game, levels=4)),
                ("a layout changed", lambda: (layout.write_text('{"name": "Level1", "x": 1}'), self.jobs(game))[1]),
                ("the game rebuilt", lambda: (game.write_bytes(b"build 2, longer"), self.jobs(game))[1]),
            ]
            for name, other in cases:
                self.assertEqual(sweep.load_finished(other(), folder), {}, name)

    def test_a_file_cut_short_is_made_again(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = Path(tmp)
            jobs = self.jobs(folder / "cashfall")
            sweep.done_file(folder, jobs[0]).write_text('{"exit_code": 0, "rows": [[')
            self.assertEqual(sweep.load_finished(jobs, folder), {})


if __name__ == "__main__":
    unittest.main(verbosity=2)
