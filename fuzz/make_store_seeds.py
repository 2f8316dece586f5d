#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_store: store files as the game writes them, and the
ways a store can be wrong. Run it from anywhere; it rewrites fuzz/corpus/store/."""
import os
import sqlite3

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "store")
os.makedirs(out, exist_ok=True)


def store(name, sql, version=1, journal="DELETE"):
    path = os.path.join(out, name)
    for p in (path, path + "-journal", path + "-wal", path + "-shm"):
        if os.path.exists(p):
            os.remove(p)
    db = sqlite3.connect(path)
    db.execute("PRAGMA page_size=512")  # small files: quicker to fuzz
    db.execute("PRAGMA journal_mode=%s" % journal)
    db.executescript(sql)
    db.execute("PRAGMA user_version=%d" % version)
    db.commit()
    db.close()
    for p in (path + "-wal", path + "-shm"):
        if os.path.exists(p):
            os.remove(p)
    with open(path, "rb") as f:
        return f.read()


PREFS = "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
good = store("good.store", PREFS + "INSERT INTO prefs VALUES ('Save', 3), ('mode', 1);")
store("empty_table.store", PREFS)
store("newer_version.store", PREFS + "INSERT INTO prefs VALUES ('Save', 9);", version=2)
store("no_version.store", PREFS + "INSERT INTO prefs VALUES ('Save', 2);", version=0)
store("wrong_table.store", "CREATE TABLE scores (who TEXT, points REAL);")
store("wrong_columns.store", "CREATE TABLE prefs (key TEXT, value TEXT, extra BLOB);")
store("odd_values.store", PREFS.replace(" NOT NULL", "")
      + "INSERT INTO prefs VALUES ('Save', 'many'), ('mode', 99999999999),"
        " ('big', 2147483648), ('low', -2147483649), ('pi', 3.5), ('none', NULL),"
        " ('blob', x'00ff');")
store("wal.store", PREFS + "INSERT INTO prefs VALUES ('Save', 4);", journal="WAL")
store("view_not_table.store", "CREATE TABLE t (key TEXT, value INTEGER);"
      "CREATE VIEW prefs AS SELECT key, value FROM t;")
store("trigger.store", PREFS + "CREATE TABLE log (x); CREATE TRIGGER t AFTER INSERT ON prefs "
      "BEGIN INSERT INTO log VALUES (new.key); END;")

with open(os.path.join(out, "truncated.store"), "wb") as f:
    f.write(good[: len(good) // 2])
with open(os.path.join(out, "header_only.store"), "wb") as f:
    f.write(good[:100])
with open(os.path.join(out, "garbage.store"), "wb") as f:
    f.write(bytes((i * 37 + 11) % 256 for i in range(1024)))
with open(os.path.join(out, "empty.store"), "wb") as f:
    pass
damaged = bytearray(good)
for i in range(len(damaged) // 2, len(damaged) // 2 + 64):
    damaged[i] ^= 0x5A
with open(os.path.join(out, "damaged_page.store"), "wb") as f:
    f.write(bytes(damaged))
