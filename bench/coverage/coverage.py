#!/usr/bin/python3
"""Translation coverage of running text and of inflected forms, per language
pair, for one or two builds of "hoverlex translate" (the one under test and,
optionally, an older one beside it), and the precision verdicts read by hand.

Running text: words of 3+ letters without digits, in the language's own
script, from what Debian packages ship: manual pages (manpages, manpages-de,
-fr, -ru), the Debian New Maintainers' Guide (maint-guide, -de, -fr, -ru),
fortune cookies (fortunes-min, fortunes-de, fortunes-ru; Debian has none in
French) and the user-interface texts of the installed programs (.mo files
through msgunfmt: the translations for German, French and Russian, their
English originals for English). Each kind is sampled as running text (a word
counts as often as it occurs), the same sample for every build.
"""
import argparse
import collections
import glob
import gzip
import os
import random
import re
import subprocess
import sys

LANGS = ["EN", "RU", "GR", "FR"]
LOCALE = {"EN": "en", "RU": "ru", "GR": "de", "FR": "fr"}
PAIRS = [("EN", "RU"), ("RU", "EN"), ("GR", "EN"), ("FR", "EN"), ("GR", "RU"), ("FR", "RU"),
         ("EN", "GR"), ("EN", "FR")]
UNSHOWN = {"", "-", " "}
LATIN = re.compile(r"^[A-Za-zÀ-ÖØ-öø-ÿŒœ]+(?:['’\-][A-Za-zÀ-ÖØ-öø-ÿŒœ]+)*$")
CYRILLIC = re.compile(r"^[А-Яа-яЁё]+(?:['’\-][А-Яа-яЁё]+)*$")
EDGES = "\"'“”„«»‘’()[]{}<>.,:;!?…*_`|/\\=+#%&@~^"


def run(cmd, data=None):
    return subprocess.run(cmd, input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


def read_gz(path):
    with (gzip.open(path, "rb") if path.endswith(".gz") else open(path, "rb")) as f:
        return f.read().decode("utf-8", "replace")


def man_text(path):
    env = dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8")
    out = subprocess.run(["man", "-l", "-Tutf8", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         env=env).stdout
    out = subprocess.run(["col", "-bx"], input=out, stdout=subprocess.PIPE, env=env).stdout
    return out.decode("utf-8", "replace")


def every_nth(paths, count):
    paths = sorted(paths)
    if len(paths) <= count:
        return paths
    step = len(paths) / count
    return [paths[int(i * step)] for i in range(count)]


def mo_text(lang):
    """The strings of the installed programs' translations: msgstr for the
    translations, the msgid of the German files for English."""
    locale = "de" if lang == "EN" else LOCALE[lang]
    texts = []
    for mo in every_nth(glob.glob("/usr/share/locale/%s/LC_MESSAGES/*.mo" % locale), 40):
        po = run(["msgunfmt", "--no-wrap", mo]).decode("utf-8", "replace")
        want = "msgid" if lang == "EN" else "msgstr"
        for m in re.finditer(r'^%s(?:\[\d+\])? "(.*)"$' % want, po, re.M):
            texts.append(m.group(1).replace("\\n", " ").replace("\\t", " "))
    return "\n".join(texts)


def corpus(lang):
    kinds = {}
    loc = LOCALE[lang]
    man_dir = "/usr/share/man/man1" if lang == "EN" else "/usr/share/man/%s/man1" % loc
    pages = every_nth(glob.glob(man_dir + "/*.1.gz") + glob.glob(man_dir + "/*.1"), 60)
    kinds["manual"] = "\n".join(man_text(p) for p in pages)
    guide = "/usr/share/doc/maint-guide%s/maint-guide.%s.txt.gz" % ("" if lang == "EN" else "-" + loc, loc)
    if os.path.exists(guide):
        kinds["guide"] = read_gz(guide)
    fortunes = {"EN": ["/usr/share/games/fortunes/fortunes", "/usr/share/games/fortunes/literature",
                       "/usr/share/games/fortunes/riddles"],
                "GR": [p for p in glob.glob("/usr/share/games/fortunes/de/*") if "." not in os.path.basename(p)],
                "RU": glob.glob("/usr/share/games/fortunes/ru/*.u8"),
                "FR": []}[lang]
    if fortunes:
        kinds["prose"] = "\n".join(read_gz(p) for p in sorted(fortunes) if os.path.isfile(p))
    kinds["ui"] = mo_text(lang)
    return kinds


def words(text, lang):
    script = CYRILLIC if lang == "RU" else LATIN
    out = []
    for raw in text.split():
        w = raw.strip(EDGES)
        if len(w) < 3 or any(c.isdigit() for c in w):
            continue
        if not script.match(w):
            continue
        if sum(1 for c in w if c.isalpha()) < 3:
            continue
        out.append(w)
    return out


class Translator:
    """One build of the tool and its dictionaries, with a cache per pair."""

    def __init__(self, tool, data, stdin_ok, extra=()):
        self.tool, self.data, self.stdin_ok, self.extra = tool, data, stdin_ok, list(extra)
        self.cache = {}

    def translate(self, src, dst, items):
        cache = self.cache.setdefault((src, dst), {})
        todo = sorted(set(w for w in items if w not in cache))
        if todo:
            base = [self.tool, "translate", "--dir", self.data] + self.extra + [src, dst]
            if self.stdin_ok:
                out = run(base, ("\n".join(todo) + "\n").encode()).decode("utf-8", "replace").split("\n")
            else:
                out = []
                for i in range(0, len(todo), 400):
                    chunk = todo[i:i + 400]
                    out += run(base + ["--"] + chunk).decode("utf-8", "replace").split("\n")[:len(chunk)]
            for w, t in zip(todo, out):
                cache[w] = t
        return {w: cache.get(w, "") for w in items}


def shown(t):
    return t.strip("-") != "" and t not in UNSHOWN


def pct(n, d):
    return "%.1f %%" % (100.0 * n / d) if d else "n/a"


def coverage(args, builds, out):
    rng = random.Random(13)
    samples = {}
    for lang in LANGS:
        for kind, text in corpus(lang).items():
            ws = words(text, lang)
            if not ws:
                continue
            samples[(lang, kind)] = [ws[rng.randrange(len(ws))] for _ in range(min(args.tokens, len(ws) * 4))]
    out.append("## Running text: words translated (3+ letters, no digits, own script), %d sampled per kind\n"
               % args.tokens)
    header = "| pair | kind | words | " + " | ".join(name for name, _ in builds) + " |"
    out.append(header)
    out.append("|" + "---|" * (3 + len(builds)))
    misses = {}
    for src, dst in PAIRS:
        totals = [0] * len(builds)
        n_all = 0
        for (lang, kind), sample in sorted(samples.items()):
            if lang != src:
                continue
            cells = []
            for i, (name, tr) in enumerate(builds):
                res = tr.translate(src, dst, sample)
                ok = sum(1 for w in sample if shown(res[w]))
                totals[i] += ok
                cells.append(pct(ok, len(sample)))
                if i == len(builds) - 1:
                    for w in sample:
                        if not shown(res[w]):
                            misses.setdefault((src, dst), collections.Counter())[w] += 1
            n_all += len(sample)
            out.append("| %s->%s | %s | %d | %s |" % (src, dst, kind, len(sample), " | ".join(cells)))
        out.append("| %s->%s | **all** | %d | %s |" % (src, dst, n_all,
                                                     " | ".join("**%s**" % pct(t, n_all) for t in totals)))
    out.append("\n## Top remaining misses (%s), by count in the samples\n" % builds[-1][0])
    for (src, dst), counter in misses.items():
        out.append("- %s->%s: %s" % (src, dst, ", ".join("%s %d" % (w, c) for w, c in counter.most_common(25))))


DIC_FILES = {"EN": "en.dic", "RU": "ru.dic", "GR": "gr.dic", "FR": "fr.dic"}


def head_rows(data, src, dst, heads):
    """Every row's translation of each headword (lower case): a headword has
    one row per sense, and a form may be answered by the sense of its own
    part of speech (walked -> "walk: ходить" where the first row of walk is
    the noun)."""
    lines = {}
    for lang in (src, dst):
        with open(os.path.join(data, DIC_FILES[lang]), "rb") as f:
            lines[lang] = f.read().decode("cp1251", "replace").split("\n")
    want = set(h.lower() for h in heads)
    rows = collections.defaultdict(set)
    for k, key in enumerate(lines[src]):
        key = key.strip().lower()
        if key in want and k < len(lines[dst]) and lines[dst][k].strip():
            rows[key].add(lines[dst][k].strip().lower())
    return rows


def inflected(args, builds, out):
    rows = []
    with open(os.path.join(os.path.dirname(__file__), "inflected.tsv"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            lang, kind, form, head = line.split("\t")
            rows.append((lang, kind, form, head))
    out.append("\n## Inflected forms given their headword's translation (headwords the dictionary has)\n")
    out.append("Headword's translation: the answer is the headword's own translation (or \"headword: "
               "translation\"). Any answer: some translation was shown, which may be the form's own row "
               "(people for люди, made for gemacht).\n")
    out.append("A row of the headword: the answer names the headword with the translation of one of its rows "
               "(\"walk: ходить\" where the first row of walk is the noun ходьба); the first column takes only "
               "the row the lookup of the headword finds.\n")
    out.append("| language | kind | forms | " + " | ".join("headword's translation, " + name for name, _ in builds) +
               " | " + " | ".join("a row of the headword, " + name for name, _ in builds) +
               " | " + " | ".join("any answer, " + name for name, _ in builds) + " |")
    out.append("|" + "---|" * (3 + 3 * len(builds)))
    failures = []
    for lang in LANGS:
        dst = "RU" if lang == "EN" else "EN"
        mine = [r for r in rows if r[0] == lang]
        # The headwords as the build under test knows them: a form counts only
        # where its headword has a translation of its own (one reached
        # through the morphology, "забывать: forget" for забыть, is no row of
        # the headword).
        last = builds[-1][1]
        heads = last.translate(lang, dst, [r[3] for r in mine])
        has_row = lambda r: shown(heads[r[3]]) and not through_morphology(r[3], heads[r[3]].split("; ")[0])
        counted = [r for r in mine if has_row(r)]
        missing = [r for r in mine if not has_row(r)]
        # [headword's translation per build, forms, any answer per build,
        #  a row of the headword per build]
        per_kind = collections.defaultdict(lambda: [[0] * len(builds), 0, [0] * len(builds), [0] * len(builds)])
        for i, (name, tr) in enumerate(builds):
            res = tr.translate(lang, dst, [r[2] for r in counted])
            rows_of = head_rows(tr.data, lang, dst, [r[3] for r in counted])
            for r in counted:
                want = heads[r[3]].lower()
                got = res[r[2]].lower()
                ok = got == want or got.endswith(": " + want)
                # An answer may name more than one entry ("good: хороший; well:
                # хорошо" for better): one of them must be a row of the headword.
                prefix = r[3].lower() + ": "
                head_rows_of = rows_of[r[3].lower()]
                in_rows = ok or any(part in head_rows_of or (part.startswith(prefix) and part[len(prefix):] in head_rows_of)
                                    for part in got.split("; "))
                per_kind[r[1]][0][i] += 1 if ok else 0
                per_kind[r[1]][2][i] += 1 if shown(got) else 0
                per_kind[r[1]][3][i] += 1 if in_rows else 0
                if i == 0:
                    per_kind[r[1]][1] += 1
                if i == len(builds) - 1 and not ok:
                    failures.append("%s %s: %s -> '%s' (headword %s: '%s')" % (lang, r[1], r[2], res[r[2]], r[3],
                                                                                heads[r[3]]))
            pass
        all_ok = [0] * len(builds)
        all_any = [0] * len(builds)
        all_rows = [0] * len(builds)
        n = 0
        for kind in sorted(per_kind):
            oks, total, anys, in_rows = per_kind[kind]
            n += total
            for i in range(len(builds)):
                all_ok[i] += oks[i]
                all_any[i] += anys[i]
                all_rows[i] += in_rows[i]
            out.append("| %s | %s | %d | %s | %s | %s |" % (
                lang, kind, total, " | ".join(pct(o, total) for o in oks), " | ".join(pct(o, total) for o in in_rows),
                " | ".join(pct(a, total) for a in anys)))
        out.append("| %s | **all** | %d | %s | %s | %s |" % (
            lang, n, " | ".join("**%s**" % pct(o, n) for o in all_ok), " | ".join("**%s**" % pct(o, n) for o in all_rows),
            " | ".join(pct(a, n) for a in all_any)))
        if missing:
            out.append("| %s | (headword not in the dictionary, not counted) | %d | %s |" % (
                lang, len(missing), ", ".join(r[3] for r in missing[:8])))
    if failures:
        out.append("\nForms not given their headword's translation (%s):\n" % builds[-1][0])
        out += ["- " + f for f in failures]


def read_verdicts(path, column):
    """The verdicts of a file read by hand, counted per its first column
    (a direction or a language); the verdict stands in the given column,
    rows not read yet are left out."""
    counts = collections.defaultdict(collections.Counter)
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) <= column or not fields[column]:
                continue
            counts[fields[0]][fields[column]] += 1
    return counts


def precision(args, out):
    out.append("\n## Precision: rows read by hand (bench/coverage/precision-*.tsv)\n")
    out.append("| sample | column | rows | right | other sense or part of speech | wrong | wrong % |")
    out.append("|---|---|---|---|---|---|---|")
    here = os.path.dirname(__file__)
    for path in sorted(glob.glob(os.path.join(here, "precision-*.tsv"))):
        if os.path.basename(path).startswith("precision-morphology"):
            continue
        counts = read_verdicts(path, 4)
        for column, c in sorted(counts.items()):
            total = sum(c.values())
            out.append("| %s | %s | %d | %d | %d | %d | %s |" % (
                os.path.basename(path)[10:-4], column, total, c["right"], c["sense"], c["wrong"],
                pct(c["wrong"], total)))


def through_morphology(word, answer):
    """Whether an answer came through the morphology rather than a row of
    the word itself: it names a headword ("go: идти" for went), or a row's
    answer names the headword the word is a form of ("was; sein: be")."""
    if not shown(answer) or ": " not in answer:
        return False
    head = answer.split(": ", 1)[0]
    return head.lower() != word.lower() or "; " in answer


def morphology_precision(args, out):
    """Answers through the morphology read by hand (precision-morphology-*.tsv):
    right, wrong headword, or the right headword with a wrong translation."""
    out.append("\n## Answers through the morphology read by hand (bench/coverage/precision-morphology-*.tsv)\n")
    out.append("| sample | language | answers | right | wrong headword | wrong translation | wrong % |")
    out.append("|---|---|---|---|---|---|---|")
    here = os.path.dirname(__file__)
    for path in sorted(glob.glob(os.path.join(here, "precision-morphology-*.tsv"))):
        counts = read_verdicts(path, 3)
        for lang in LANGS:
            c = counts.get(lang)
            if not c:
                continue
            total = sum(c.values())
            wrong = c["headword"] + c["translation"]
            out.append("| %s | %s | %d | %d | %d | %d | %s |" % (
                os.path.basename(path)[len("precision-morphology-"):-4], lang, total, c["right"], c["headword"],
                c["translation"], pct(wrong, total)))


def sample_morphology(args):
    """About --rows distinct words per language of the running-text samples
    whose answer came through the morphology, for reading by hand."""
    tr = Translator(args.tool, args.data, True)
    rng = random.Random(13)
    pick = random.Random(args.seed)
    for lang in LANGS:
        dst = "RU" if lang == "EN" else "EN"
        pool = []
        for kind, text in sorted(corpus(lang).items()):
            ws = words(text, lang)
            if ws:
                pool += [ws[rng.randrange(len(ws))] for _ in range(min(args.tokens, len(ws) * 4))]
        res = tr.translate(lang, dst, pool)
        found = sorted(set(w for w in pool if through_morphology(w, res[w])))
        for w in sorted(pick.sample(found, min(args.rows, len(found)))):
            print("%s\t%s\t%s\t" % (lang, w, res[w]))


def sample_rows(args):
    """200 random rows per language direction, for reading by hand: the
    first row of a word in the source column (the one the lookup finds)."""
    files = {}
    for lang, name in zip(LANGS, ["en.dic", "ru.dic", "gr.dic", "fr.dic"]):
        with open(os.path.join(args.data, name), "rb") as f:
            files[lang] = f.read().decode("cp1251", "replace").split("\n")
    rng = random.Random(args.seed)
    for src, dst in [("EN", "RU"), ("EN", "GR"), ("EN", "FR"), ("RU", "EN"), ("GR", "EN"), ("FR", "EN")]:
        seen = set()
        rows = []
        for k, key in enumerate(files[src]):
            if key and key not in seen:
                seen.add(key)
                if k < len(files[dst]) and files[dst][k]:
                    rows.append(k)
        for k in sorted(rng.sample(rows, min(args.rows, len(rows)))):
            print("%s->%s\t%d\t%s\t%s\t" % (src, dst, k + 1, files[src][k], files[dst][k]))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tool", required=True)
    p.add_argument("--data", required=True)
    p.add_argument("--before-tool")
    p.add_argument("--before-data")
    p.add_argument("--tokens", type=int, default=2000)
    p.add_argument("--sample-rows", action="store_true")
    p.add_argument("--sample-morphology", action="store_true")
    p.add_argument("--rows", type=int, default=200)
    p.add_argument("--seed", type=int, default=13)
    args = p.parse_args()
    if args.sample_rows:
        sample_rows(args)
        return
    if args.sample_morphology:
        sample_morphology(args)
        return
    builds = []
    if args.before_tool:
        builds.append(("before", Translator(args.before_tool, args.before_data, False)))
    builds.append(("after", Translator(args.tool, args.data, True)))
    out = []
    coverage(args, builds, out)
    inflected(args, builds, out)
    precision(args, out)
    morphology_precision(args, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
