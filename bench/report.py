"""The table that scripts/bench.sh prints: the figures of its runs, median and range, against
their targets.

    report.py SAMPLES.tsv TICK.json LATE_SECONDS HIVE.json

SAMPLES.tsv holds one figure a line, "program<TAB>metric<TAB>value", as the runs measured them;
TICK.json and HIVE.json are Google Benchmark's output for bench_tick and bench_hive. Prints
Markdown tables on standard output.
"""

import collections
import json
import os
import statistics
import sys


def load(samples):
    data = collections.defaultdict(list)
    with open(samples) as lines:
        for line in lines:
            name, metric, value = line.rstrip("\n").split("\t")
            try:
                data[(name, metric)].append(float(value))
            except ValueError:
                pass  # a run that timed out
    return data


class Figures:
    def __init__(self, data):
        self.data = data

    def median(self, name, metric):
        values = self.data.get((name, metric), [])
        return statistics.median(values) if values else None

    def text(self, name, metric):
        values = sorted(self.data.get((name, metric), []))
        if not values:
            return "-"
        return "%.1f (%.1f–%.1f)" % (statistics.median(values), values[0], values[-1])


# What a row's target holds its Tavenor figure against.
def ratio_to_baseline(limit):
    def check(ours, baseline, kshutdown):
        if ours is None or not baseline:
            return "-"
        return "≤ %.2f× %s" % (limit, "met" if ours / baseline <= limit else "MISSED")
    return check


def at_most(limit):
    def check(ours, baseline, kshutdown):
        if ours is None:
            return "-"
        return "≤ %g %s" % (limit, "met" if ours <= limit else "MISSED")
    return check


def at_most_kshutdown(ours, baseline, kshutdown):
    if ours is None or kshutdown is None:
        return "≤ KShutdown's (not measured)"
    return "≤ KShutdown's %s" % ("met" if ours <= kshutdown else "MISSED")


def main(argv):
    samples, tick_json, late, hive_json = argv[1], argv[2], int(argv[3]), argv[4]
    figures = Figures(load(samples))

    # label, Tavenor's metric, the baseline's, KShutdown's, target
    rows = [
        ("start-up to the window mapped, ms", "startup_ms", "startup_ms", "startup_ms", ratio_to_baseline(1.10)),
        ("RSS after 10 s, kB, armed", "rss10_kB_armed", "rss10_kB_idle", "rss10_kB_armed", ratio_to_baseline(1.25)),
        ("PSS after 10 s, kB, armed", "pss10_kB_armed", "pss10_kB_idle", "pss10_kB_armed", ratio_to_baseline(1.25)),
        ("USS after 10 s, kB, armed", "uss10_kB_armed", "uss10_kB_idle", "uss10_kB_armed", None),
        ("RSS after %d s, kB, armed" % late, "rssend_kB_armed", "rssend_kB_idle", "rssend_kB_armed", ratio_to_baseline(1.25)),
        ("PSS after %d s, kB, armed" % late, "pssend_kB_armed", "pssend_kB_idle", "pssend_kB_armed", ratio_to_baseline(1.25)),
        ("USS after %d s, kB, armed" % late, "ussend_kB_armed", "ussend_kB_idle", "ussend_kB_armed", None),
        ("RSS after %d s, kB, idle" % late, "rssend_kB_idle", "rssend_kB_idle", "rssend_kB_idle", None),
        ("CPU ms per minute, hidden, idle", "cpu_ms_per_min_hidden", "cpu_ms_per_min_idle", "cpu_ms_per_min_hidden", None),
        ("wake-ups per minute, hidden, idle", "wakeups_per_min_hidden", "wakeups_per_min_idle", "wakeups_per_min_hidden",
         at_most_kshutdown),
        ("CPU ms per minute, shown, idle", "cpu_ms_per_min_idle", "cpu_ms_per_min_idle", "cpu_ms_per_min_idle", None),
        ("wake-ups per minute, shown, idle", "wakeups_per_min_idle", "wakeups_per_min_idle", "wakeups_per_min_idle",
         at_most(130)),
        ("CPU ms per minute, hidden, armed", "cpu_ms_per_min_hiddenarmed", "cpu_ms_per_min_idle",
         "cpu_ms_per_min_hiddenarmed", None),
        ("wake-ups per minute, hidden, armed", "wakeups_per_min_hiddenarmed", "wakeups_per_min_idle",
         "wakeups_per_min_hiddenarmed", None),
        ("CPU ms per minute, shown, armed", "cpu_ms_per_min_armed", "cpu_ms_per_min_idle", "cpu_ms_per_min_armed", None),
        ("wake-ups per minute, shown, armed", "wakeups_per_min_armed", "wakeups_per_min_idle", "wakeups_per_min_armed",
         ratio_to_baseline(1.0)),
        # KShutdown's window has no text field, so no caret blinks in it: the focused figures are
        # held against the baseline's, which has one.
        ("CPU ms per minute, shown and focused", "cpu_ms_per_min_focused", "cpu_ms_per_min_focused",
         "cpu_ms_per_min_focused", ratio_to_baseline(1.0)),
        ("wake-ups per minute, shown and focused", "wakeups_per_min_focused", "wakeups_per_min_focused",
         "wakeups_per_min_focused", None),
    ]

    print()
    print("median (range) over the runs; the baseline has no alarm and ticks alike in every mode;")
    print("KShutdown is counted with \"--test 1h\" in the armed modes and \"--init\" (in the tray) in the hidden ones")
    print("| figure | Tavenor | baseline | ratio | target | KShutdown |")
    print("|---|---|---|---|---|---|")
    for label, ours, theirs, kshutdowns, target in rows:
        t = figures.median("tavenor", ours)
        b = figures.median("baseline", theirs)
        k = figures.median("kshutdown", kshutdowns)
        ratio = "%.2f×" % (t / b) if t is not None and b else "-"
        aim = target(t, b, k) if target else ""
        print("| %s | %s | %s | %s | %s | %s |" % (label, figures.text("tavenor", ours), figures.text("baseline", theirs),
                                                  ratio, aim, figures.text("kshutdown", kshutdowns)))

    gst = figures.median("tavenor", "gst_plugins_mapped_armed")
    print("| GStreamer plugins mapped in Tavenor at the end (none until a sound plays) | %d | | | 0 %s | |"
          % (gst or 0, "met" if not gst else "MISSED"))
    # A part left out of the run (BENCH_PARTS) has no report of its own.
    if os.path.exists(tick_json):
        with open(tick_json) as report:
            bench = {b["name"]: b for b in json.load(report)["benchmarks"]}
        tick = bench["BM_TickWithAnArmedAlarm"]["real_time"] / 1000.0
        idle = bench["BM_TickIdle"]["real_time"] / 1000.0
        days = [b for n, b in bench.items() if n.startswith("BM_SimulateOneDayArmed")][0]["simulated_days_per_s"]
        print("| one tick, armed (headless), µs | %.2f | | | < 20 %s | |" % (tick, "met" if tick < 20 else "MISSED"))
        print("| one tick, idle (headless), µs | %.2f | | | | |" % idle)
        print("| simulated days per second (headless) | %.1f | | | ≥ 5 %s | |" % (days, "met" if days >= 5 else "MISSED"))
    desktop_table(figures)
    hive_table(figures, hive_json)


def desktop_table(figures):
    print()
    print("what each program costs the rest of the desktop while it counts down in the tray (Tavenor armed and")
    print("hidden, KShutdown with \"--init --test 1h\", the baseline rewriting its tooltip every 500 ms), each alone")
    print("with a session bus of its own and a StatusNotifierItem panel on it that reads an item's properties")
    print("again at each change it is told of; wake-ups per minute")
    print("| process | Tavenor | baseline | KShutdown |")
    print("|---|---|---|---|")
    for label, metric in (("the program itself", "wakeups_per_min_tray"),
                          ("the session bus daemon", "bus_wakeups_per_min_tray"),
                          ("the tray host (StatusNotifierItem panel)", "panel_wakeups_per_min_tray"),
                          ("the XEmbed tray host (trayer)", "xembed_wakeups_per_min_tray"),
                          ("tray items' properties read by the panel", "panel_reads_per_min_tray")):
        print("| %s | %s | %s | %s |" % (label, figures.text("tavenor", metric), figures.text("baseline", metric),
                                         figures.text("kshutdown", metric)))


def hive_table(figures, hive_json):
    print()
    print("start-up of the real program to its window mapped, the saved alarm restored from a hive of other keys")
    print("| hive | start-up, ms |")
    print("|---|---|")
    for keys in (1000, 10000, 100000):
        print("| %s keys | %s |" % (format(keys, ","), figures.text("tavenor", "startup_ms_keys_%d" % keys)))
    if not os.path.exists(hive_json):
        return
    print()
    print("the hive's size: the start's restore of the saved alarm and an arming's store (one save, flushed)")
    print("| hive | size, MB | start, ms | arming, ms | start per 1,000 keys, ms | peak RSS so far, MB (the starts run first, "
          "smallest hive first) |")
    print("|---|---|---|---|---|---|")
    with open(hive_json) as report:
        benchmarks = json.load(report)["benchmarks"]
    hive = {b["name"]: b for b in benchmarks if b.get("run_type") == "iteration"}
    for keys in (1000, 10000, 100000):
        start, arm = hive.get("BM_StartWithKeys/%d" % keys), hive.get("BM_ArmWithKeys/%d" % keys)
        if start and arm:
            print("| %s keys | %.1f | %.1f | %.1f | %.2f | %.0f |" % (format(keys, ","), start["hive_MB"], start["real_time"],
                  arm["real_time"], start["real_time"] * 1000 / keys, start["peak_rss_MB"]))
    blob_start, blob_arm = hive.get("BM_StartWith100MBValue/iterations:3"), hive.get("BM_ArmWith100MBValue/iterations:3")
    if blob_start and blob_arm:
        print("| 100 MB in one value | %.1f | %.1f | %.1f | | %.0f |" % (blob_start["hive_MB"], blob_start["real_time"],
              blob_arm["real_time"], blob_arm["peak_rss_MB"]))
    huge = hive.get("BM_StartWith1GBHive/iterations:3")
    if huge:
        print("| 1 GB, past the bound: set aside | %.0f | %.1f | | | %.0f |" % (huge["hive_MB"], huge["real_time"],
                                                                              huge["peak_rss_MB"]))
    fits = {b["name"]: b for b in benchmarks if b.get("aggregate_name") == "BigO"}
    for name, label in (("BM_StartWithKeys_BigO", "start"), ("BM_ArmWithKeys_BigO", "arming")):
        if name in fits:
            print("| growth of the %s, fitted: %s | | | | | |" % (label, fits[name].get("big_o", "?")))


if __name__ == "__main__":
    main(sys.argv)
