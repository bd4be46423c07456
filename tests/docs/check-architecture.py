#!/usr/bin/env python3
"""Holds docs/architecture.md's concrete claims against the tree:
- the layer diagram: each layer's arrows are the DEPENDS and PLATFORM of its zeroin_layer(), and each
  part of platform/ the DEPENDS of its zeroin_platform_part();
- which code includes SDL: the sentence "... are the only code that includes SDL" names every shipped
  file or folder that does, and nothing that does not;
- where state lives: the sentence "Besides it, process-wide state is held only in ..." names every
  shipped file of the game that keeps mutable state of static storage duration (a static local, or a
  variable at namespace scope), and nothing else; EngineContext.cpp holds the context itself.
Usage: check-architecture.py ROOT"""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
DOC = os.path.join(ROOT, "docs", "architecture.md")
GAME_FOLDERS = ["app", "platform", "core", "modes", "ui", "skins", "persistence", "backend", "services",
                "protocol", "rules"]
PARTS = ["ui", "network", "engine", "device", "data", "os"]
problems = []


def tracked(*patterns):
    out = subprocess.run(["git", "-C", ROOT, "ls-files", *patterns], capture_output=True, text=True,
                         check=True).stdout
    return [line for line in out.split("\n") if line]


def words(text, allowed):
    """The names of `allowed` in a list such as 'core, modes (the e-mail rule)'."""
    text = re.sub(r"\([^)]*\)", "", text)
    return {w.strip() for w in re.split(r"[,\s]+", text) if w.strip() in allowed}


def diagram():
    text = open(DOC, encoding="utf-8").read()
    block = text.split("```", 2)[1]
    rows, current = {}, None
    for line in block.split("\n"):
        match = re.match(r"^ {1,3}([a-z]+)/\s", line)
        if match:
            indent = len(line) - len(line.lstrip())
            current = ("platform/" if indent == 3 else "") + match.group(1)
            rows[current] = ""
        if current is not None and "→" in line:
            rows[current] += " " + line.split("→", 1)[1]
        elif current is not None and line.strip().startswith("+"):
            rows[current] += " " + line.strip()
    return rows


def declared(cmake, keyword):
    text = open(cmake, encoding="utf-8").read()
    match = re.search(keyword + r"\s+((?:[a-z]+\s+)+?)(?=[A-Z_]{4,}|\))", text)
    return set(match.group(1).split()) if match else set()


def check_layers():
    rows = diagram()
    layers = ["ui", "skins", "persistence", "backend", "services", "modes", "core"]
    for layer in layers:
        if layer not in rows:
            problems.append(f"the diagram has no row for {layer}/")
            continue
        arrows, _, platform = rows[layer].partition("+")
        if not platform and "platform/" in arrows:
            arrows, _, platform = arrows.partition("platform/")
        platform = platform.replace("platform/", "")
        cmake = os.path.join(ROOT, layer, "CMakeLists.txt")
        said, built = words(arrows, layers + ["protocol"]), declared(cmake, "DEPENDS")
        if said != built:
            problems.append(f"{layer}/: the diagram says it uses {sorted(said)}, {layer}/CMakeLists.txt "
                            f"declares DEPENDS {sorted(built)}")
        said, built = words(platform, PARTS), declared(cmake, "PLATFORM")
        if said != built:
            problems.append(f"{layer}/: the diagram says platform/ {sorted(said)}, {layer}/CMakeLists.txt "
                            f"declares PLATFORM {sorted(built)}")
    for part in PARTS:
        row = rows.get("platform/" + part)
        if row is None:
            problems.append(f"the diagram has no row for platform/{part}/")
            continue
        said = words(row, PARTS)
        built = declared(os.path.join(ROOT, "platform", part, "CMakeLists.txt"), "DEPENDS")
        if said != built:
            problems.append(f"platform/{part}/: the diagram says {sorted(said)}, its CMakeLists.txt "
                            f"declares DEPENDS {sorted(built)}")


def sentence(containing):
    text = re.sub(r"\s+", " ", open(DOC, encoding="utf-8").read())
    for part in re.split(r"(?<=\.)\s+(?=[-A-Z`*])", text):
        if containing in part:
            return part
    problems.append(f"architecture.md has no sentence with \"{containing}\"")
    return ""


def named_paths(text):
    """The paths a sentence names, in bold or in code: app/sdl, `app/web/BrowserPng.cpp`."""
    found = re.findall(r"\*\*([\w/.]+)\*\*|`([\w/.]+\.[ch]pp|[\w]+/[\w/]*)`", text)
    return {bold or code for bold, code in found if "/" in (bold or code)}


def covered(path, names):
    return any(path == n or path.startswith(n.rstrip("/") + "/") for n in names)


def check_sdl():
    claim = sentence("the only code that includes SDL")
    names = named_paths(claim)
    shipped = [f for f in tracked("*.cpp", "*.hpp") if f.split("/")[0] in GAME_FOLDERS + ["server"]]
    including = {f for f in shipped
                 if re.search(r"^\s*#\s*include\s*<SDL", open(os.path.join(ROOT, f), encoding="utf-8").read(), re.M)}
    for f in sorted(including):
        if not covered(f, names):
            problems.append(f"{f} includes SDL, which architecture.md says only {sorted(names)} do")
    for n in sorted(names):
        if not any(covered(f, {n}) for f in including):
            problems.append(f"architecture.md says {n} includes SDL; nothing there does")


STATIC_LOCAL = re.compile(r"^\s+static\s+(?!const\b|constexpr\b|inline\b|void\b|_assert)([^();{}]*?)\s(\w+)\s*(\{[^}]*\}|=[^;]*)?;")
GLOBAL = re.compile(r"^(?:static\s+|inline\s+)?(?!const\b|constexpr\b|using\b|namespace\b|typedef\b|template\b|"
                    r"class\b|struct\b|enum\b|return\b|extern\b|friend\b)([A-Za-z_][\w:<>, ]*?)\s+(\w+)\s*(\{[^}]*\}|=[^;]*)?;\s*$")


def mutable_statics(path):
    found = []
    depth = 0
    for line in open(os.path.join(ROOT, path), encoding="utf-8"):
        code = line.split("//", 1)[0]
        if STATIC_LOCAL.match(code) and "(" not in code.split("=", 1)[0].split("{", 1)[0]:
            found.append(code.strip())
        elif depth == 0 and GLOBAL.match(code) and "(" not in code.split("=", 1)[0].split("{", 1)[0]:
            found.append(code.strip())
        # Namespaces do not count as depth: their bodies are at column 0 in this tree.
        depth += code.count("{") - code.count("}") - len(re.findall(r"namespace[\w:\s]*\{", code))
        depth = max(depth, 0)
    return found


def check_state():
    claim = sentence("process-wide state is held only in")
    names = named_paths(claim)
    keeping = {}
    for f in tracked("*.cpp"):
        if f.split("/")[0] in GAME_FOLDERS and "/web/" not in f and not f.startswith("app/"):
            statics = mutable_statics(f)
            if statics:
                keeping[f] = statics
    keeping.pop("platform/engine/EngineContext.cpp", None)
    for f, statics in sorted(keeping.items()):
        if not covered(f, names):
            problems.append(f"{f} keeps process-wide state ({statics[0]}) that architecture.md does not name")
    for n in sorted(names):
        if not any(covered(f, {n}) for f in keeping):
            problems.append(f"architecture.md names {n} as keeping process-wide state; it keeps none")


check_layers()
check_sdl()
check_state()
for p in problems:
    print("architecture.md:", p)
print(f"{len(problems)} claims do not hold" if problems else "architecture.md's claims hold")
sys.exit(1 if problems else 0)
