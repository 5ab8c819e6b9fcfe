#!/usr/bin/env python3
"""zforms batch with rows from a PostgreSQL database: the forms are the same as with these rows in a file, also in
shards and after the connection was lost. Messages name the fault, and show no password."""

import json
import os
import re
import subprocess
import sys
import time

import postgres
from batch_test import SAMPLE, bytes_of
from tool_case import SANITIZED, SKIPPED, TOOL, WINDOWS, expect, run_tests, same, zforms

PEOPLE = """CREATE TABLE people(id int, name varchar, country char(5), first boolean, dues numeric(8,2), photo bytea, "fee" text);
INSERT INTO people SELECT i, CASE i % 7 WHEN 0 THEN NULL WHEN 1 THEN '' ELSE 'Łoś ' || i END, (ARRAY['FR','BE'])[i % 2 + 1],
  CASE i % 3 WHEN 0 THEN NULL ELSE i % 3 = 1 END, i / 4.0, '\\x00', 'x' FROM generate_series(1, 120) i"""
COLUMNS = ('id, name AS "adherent.nom", country AS "adherent.pays", first AS "adherent.premiere", dues AS "paiement.total"')
QUERY = f"SELECT {COLUMNS} FROM people ORDER BY id"


def command(query, out, *more, address=None):
    return ["batch", SAMPLE, "--data", address or DATABASE, "--query", query, "--out", out, "--draw", "no", *more]


def test_rows_are_not_held(folder):
    """A result of 200 MB needs no more memory than a small one."""
    query = f"SELECT repeat('x', 1000) AS file, 'x' AS \"adherent.nom\" FROM generate_series(1, 200000) i ORDER BY i"
    run = subprocess.Popen([TOOL, *map(str, command(query, folder / "out", "--shard", "1/100000"))])
    # Linux counts the memory of this script too. It is small, because this is the first test.
    _, status, usage = os.wait4(run.pid, 0)
    expect(status == 0 and (SANITIZED or usage.ru_maxrss < 100 << 10), "status and memory, KB", (status, usage.ru_maxrss))


def test_rows_are_those_of_a_file(folder):
    rows = [json.loads(line, parse_float=str) for [line] in CLUSTER.sql("my office", f"SELECT to_json(r) FROM ({QUERY}) r")]
    data = folder / "rows.jsonl"
    data.write_text("".join(json.dumps({**row, "adherent.pays": row["adherent.pays"].strip()}) + "\n" for row in rows))
    sql, maps = folder / "rows.sql", folder / "maps.ini"
    sql.write_text(f"\ufeff-- of all members\n{QUERY};\n")
    maps.write_text("[Map]\nadherent.nom=row.adherent.NOM\n")
    for label, options in (("numbered", []), ("named", ["--name", "{id}-{adherent.pays}.pdf"]), ("flat", ["--flatten", "--jobs", "3"]),
                           ("mapped", ["--map", maps, "--name", "{id}.pdf"])):
        got = [zforms(*given, "--out", folder / f"{label}{i}", "--draw", "no", *options) for i, given in enumerate(
            (["batch", SAMPLE, "--data", data], ["batch", SAMPLE, "--data", DATABASE, "--query-file", sql]))]
        warned = [sorted(re.findall(": (column .*)", err)) for _, _, err in got]
        same(f"{label}: status and warnings", (got[0][0], warned[0]), (got[1][0], warned[1]))
        forms = [bytes_of(folder / f"{label}{i}") for i in (0, 1)]
        expect(len(forms[0]) == 120 and forms[0] == forms[1], label, len(forms[1]))
    for option in ("--out", "--merge"):
        files = [folder / "1", folder / "2"]
        for given, file in zip((["--data", data], ["--data", DATABASE, "--query", QUERY]), files):
            with open(file, "wb") as to:
                subprocess.run([TOOL, "batch", SAMPLE, *map(str, given), option, "-" if option == "--out" else file, "--name", "{id}.pdf"], stdout=to)
        expect(files[0].read_bytes() == files[1].read_bytes() and files[0].stat().st_size > 10000, option)


def test_shards(folder):
    """Shards make the forms of a single run if the query orders its rows; otherwise --merge-reports says so."""
    for label, order, said in (("settled", "id", ""), ("not settled", "random()", "shards 1 and 2 of 3 read different rows")):
        query, reports = f"SELECT {COLUMNS} FROM people WHERE id % 3 > 0 ORDER BY {order}", [folder / f"{i}.json" for i in (1, 2, 3)]
        for i, report in enumerate(reports, 1):
            zforms(*command(query, folder / label, "--name", "{id}.pdf", "--shard", f"{i}/3", "--report", report))
        status, _, err = zforms("batch", "--merge-reports", *reports, "--out", folder / label)
        expect(status == (3 if said else 0) and said in err and bool(err) == bool(said), label, (status, err))
    zforms(*command("SELECT " + COLUMNS + " FROM people WHERE id % 3 > 0", folder / "whole", "--name", "{id}.pdf"))
    same("forms", bytes_of(folder / "settled") == bytes_of(folder / "whole"), True)


def test_refusals(folder):
    zforms(*command(QUERY, folder / "full", "--report", folder / "report.json"))
    (folder / "libpq.so.5").write_bytes(b"")
    name, host = 'SELECT name AS "adherent.nom"', f"host={CLUSTER.folder}"
    for query, address, more, status, said in (
            ("SELCT 1", None, [], 2, 'syntax error at or near "SELCT"'), (f"{name}\n\nFROM peple", None, [], 2, 'line 3 of the query: relation "peple"'),
            (f"{name}, photo FROM people", None, [], 2, 'column "photo" has the type bytea'),
            (f"{name}, id, fee AS id FROM people", None, [], 2, 'two columns are named "id"'),
            (f"{name}, 1 / (id - 100) FROM people ORDER BY id", None, [], 2, "division by zero"),
            ("DELETE FROM people RETURNING name AS \"adherent.nom\"", None, [], 2, "cannot execute DELETE in a read-only transaction"),
            (f"{name} FROM people; DELETE FROM people", None, [], 2, "multiple commands"), ("COMMIT", None, [], 2, "returns no rows"), (f"{name}, $1::int FROM people", None, [], 2, "parameters"),
            (f"SELECT repeat('x', 17000000) AS \"adherent.nom\"", None, [], 3, "row 1: the row is longer than 16 MB"),
            ("SELECT id FROM people", None, [], 2, "no column has the name of a field"), (f"{name}, fee FROM people", None, [], 3, 'column "fee" fills no field and is ignored'),
            ("", None, [], 2, "need a query"), (name, "rows.csv", [], 2, "needs the address"), (f"{name} FROM people", None, ["--shard", "1/2"], 2, "ORDER BY"),
            (f"{name} FROM people", None, ["--name", "{nr}.pdf"], 2, 'no column "nr"'), (f"{name} FROM people", None, ["--name", "{adherent.nom}.pdf"], 3, "row 7: the row has no"),
            (name, f"postgresql://zforms:geheim@/none?{host}", [], 2, 'database "none" does not exist'),
            (name, f"postgresql://nobody:geheim@/none?{host}", [], 2, 'role "nobody" does not exist'),
            (name, f"postgresql://zforms:geh@eim@/none?{host}", [], 2, "is not valid"), (name, "postgresql://zforms:geheim@/x?sslmode=y", [], 2, "sslmode"),
            (name, f"postgresql://zforms:geheim@/x?host={folder}", [], 75, "No such file"),
            (f"{name}, pg_terminate_backend(pg_backend_pid()) FROM people", None, [], 75, "terminating connection"),
            ("SELECT pg_sleep(600)", DATABASE + "&options=-c%20statement_timeout%3D9", [], 75, "statement timeout"),
            (name, None, ["LD_LIBRARY_PATH"], 2, "package libpq5")):
        environment = {**os.environ, **({more.pop(): str(folder)} if "LD_LIBRARY_PATH" in more else {})}
        done = subprocess.run([TOOL, *map(str, command(query, folder / "out", "--overwrite", *more, address=address))], env=environment, timeout=300,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        expect(done.returncode == status and said in done.stdout, f"{query} {address}", (done.returncode, done.stdout))
        expect("eim" not in done.stdout, f"{query} {address}: a part of the password", done.stdout)
    kept = b"".join(file.read_bytes() for file in [folder / "report.json", *folder.glob("full/.zforms*")])
    same("nothing was deleted; no password is kept", (CLUSTER.sql("my office", "SELECT count(*) FROM people"), b"geheim" in kept), ([["120"]], False))


def test_database_away_and_stopped(folder):
    """A run that loses the database can be continued, and so can one that is stopped while its query runs."""
    query = f"SELECT repeat('x', 2000) AS file, {COLUMNS[4:]} FROM people, generate_series(1, 15) n ORDER BY n, id"
    wanted = zforms(*command(query, folder / "whole")) and bytes_of(folder / "whole")
    run = subprocess.Popen([TOOL, *map(str, command(query, folder / "out", "--jobs", "1"))], stderr=subprocess.PIPE)
    while run.poll() is None and len(os.listdir(folder / "out") if (folder / "out").is_dir() else ()) < 5:
        time.sleep(0.01)
    CLUSTER.halt()
    err = run.communicate()[1]
    there = bytes_of(folder / "out")
    expect(run.returncode == 75 and 0 < len(there) < len(wanted), "the database is away", (run.returncode, err, len(there)))
    same("still away", zforms(*command(query, folder / "out", "--resume"))[0], 75)
    CLUSTER.start()
    run = subprocess.Popen([TOOL, *map(str, command("SELECT pg_sleep(600)", folder / "out", "--resume"))], stderr=subprocess.PIPE)
    while CLUSTER.sql("my office", "SELECT count(*) FROM pg_stat_activity WHERE query = 'SELECT pg_sleep(600)'") != [["1"]]:
        time.sleep(0.05)
    run.terminate()
    same("stopped", (b"stopped by a signal" in run.communicate(timeout=60)[1], run.returncode), (True, 75))
    same("continued", (zforms(*command(query, folder / "out", "--resume"))[::2], bytes_of(folder / "out") == wanted), ((0, ""), True))
    changed = query.replace("'Łoś '", "'x'").replace("dues", "dues + 1")
    same("a changed result", (zforms(*command(changed, folder / "out", "--resume"))[::2], zforms(*command(changed, folder / "new"))[::2]), ((0, ""),) * 2)
    same("its forms", bytes_of(folder / "out") == bytes_of(folder / "new"), True)


if __name__ == "__main__":
    if WINDOWS or postgres.programs() is None:
        print("batch_postgres_test: needs Linux and Debian's package postgresql")
        sys.exit(SKIPPED)
    with postgres.cluster("fsync=off") as CLUSTER:
        DATABASE = CLUSTER.create("my office").replace("my office", "my%20office").replace("zforms@", "zforms:geheim@")
        CLUSTER.sql("my office", PEOPLE)
        run_tests(globals())
