#!/usr/bin/env python3
# The benchmark's submissions: COUNT folders, each holding a numbers.vn made from one of the
# solutions of the guide's assignment written apart (tests/grade/course/similar/, its starter
# aside) or, in every 20, from one of four wrong variants of the guide's course, and disguised
# as a student who copies would disguise it: its locals, helpers and own globals renamed, its
# functions in another order (each after the functions it calls), its comments and blank
# lines changed. No two of them are the same text.
# Usage: make-submissions.py SOURCE_DIR FOLDER COUNT
import random
import re
import sys
from pathlib import Path

src, dest, count = Path(sys.argv[1]), Path(sys.argv[2]), int(sys.argv[3])
course = src / 'tests' / 'grade' / 'course'
apart = sorted(p for p in (course / 'similar').glob('*.vn') if p.name != 'starter.vn' and '-' not in p.stem)
wrong = ['wrong-call', 'wrong-output', 'compile-error', 'run-time-error']
# The names the tests use, and the language's own words: never renamed.
kept = {'n', 'total', 'gcd', 'isprime', 'sumto', 'main',
        'if', 'else', 'while', 'return', 'print', 'def', 'syscall'}
name = re.compile(r'[A-Za-z_][A-Za-z0-9_]*')


def code(line):
    """The line's code and its comment, a string's text kept whole."""
    instring = False
    for k, c in enumerate(line):
        if c == '"':
            instring = not instring
        elif not instring and line.startswith('//', k):
            return line[:k].rstrip(), line[k:]
    return line.rstrip(), ''


def renamed(line, renames):
    """The names of a line's code put through the renames, its strings left alone."""
    pieces = re.split(r'("(?:[^"\\]|\\.)*")', line)
    for k in range(0, len(pieces), 2):
        pieces[k] = name.sub(lambda m: renames.get(m.group(0), m.group(0)), pieces[k])
    return ''.join(pieces)


def blocks(text):
    """The top-level declarations of a source, each its lines without comments or blank lines."""
    out = []
    for line in text.splitlines():
        line, _ = code(line)
        if not line.strip():
            continue
        if not line[0].isspace():
            out.append([])
        out[-1].append(line)
    return out


def disguise(text, rng, tag):
    parts = blocks(text)
    names = set()
    for part in parts:
        for line in part:
            names.update(name.findall(re.sub(r'"(?:[^"\\]|\\.)*"', '', line)))
    renames = {n: f'{n[:20]}{tag}' for n in sorted(names - kept)}
    parts = [[renamed(line, renames) for line in part] for part in parts]
    # The declarations a part makes, and the names it uses.
    made = [set(name.findall(part[0].split('(')[0])) for part in parts]
    used = [set(name.findall(' '.join(part))) for part in parts]
    globals_ = [k for k, part in enumerate(parts) if '(' not in part[0]]
    mains = [k for k, part in enumerate(parts) if part[0].startswith('main(')]
    rest = [k for k in range(len(parts)) if k not in globals_ and k not in mains]
    order = list(globals_)
    while rest:
        ready = [k for k in rest if not any(made[j] & used[k] for j in rest if j != k)]
        pick = rng.choice(ready or rest)
        order.append(pick)
        rest.remove(pick)
    order += mains
    lines = [f'// numbers, handed in as {tag}']
    for k in order:
        if rng.random() < 0.5:
            lines.append('')
        if rng.random() < 0.4:
            lines.append(f'// {rng.choice(["my", "the", "a"])} {parts[k][0].split("(")[0].strip()}')
        for line in parts[k]:
            lines.append(line)
            if line[:1].isspace() and rng.random() < 0.08:
                lines.append('')
    return '\n'.join(lines) + '\n'


rng = random.Random(20260101)
seen = set()
(dest / 'submissions').mkdir(parents=True, exist_ok=True)
for i in range(count):
    base = course / 'submissions' / wrong[i % 20] / 'numbers.vn' if i % 20 < 4 else apart[i % len(apart)]
    text = disguise(base.read_text(), rng, f'q{i}')
    assert text not in seen
    seen.add(text)
    folder = dest / 'submissions' / f's{i}'
    folder.mkdir()
    (folder / 'numbers.vn').write_text(text)
