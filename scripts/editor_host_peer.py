#!/usr/bin/env python3
"""Our editor host peer: connects to the game's editor host socket (tool mode
with the setting EditorHostSocket) and speaks the lines of docs/editor-host.md.

It prints every line the game sends, one per line on stdout, as
"call <operation> <arguments...>" (fields joined by spaces, unescaped), and
answers each call:
  - a control handle (a counter from 1) for the operations that give one
    (AddMenu, AddSubMenuItem, AddButtonToolBar, ...);
  - the value given with --answer OPERATION=VALUE (several allowed), else 0
    for the other questions the game waits for.

Properties panels (CreatePropertiesPanel gives the handle; the dialogs'
operations come as "Panel<operation> <handle> ..."): the peer keeps each
row's value as the game adds and sets it and answers the value questions
(PanelGetStringValue, PanelGetBoolValue, PanelGetIntValue, PanelGetFloatValue,
PanelGetVectorValue) from it; the generic member questions (PanelAccess...)
are answered "not handled" (0).

The lines given with --send go out once connected, or, with --send-after
OPERATION, once the game has sent that call; "{panel}" in them stands for
the handle of the last panel made. A --send line "wait\tOPERATION" holds
the lines after it back until the game has sent that call (so requests go
in separate frames, e.g. "wait\tEndRequests"). The game's answers to the
peer's "engine" lines are printed as "ret <n> <values...>" and
"fail <n> <reason>".

With --interactive the peer also reads lines from its standard input (a
terminal) and sends each once connected: "engine OPERATION ARGS..." (the
peer numbers the engine lines itself), "flag NAME [VALUE]", "notify ...",
"record ..." or any line holding tabs as it is; a line that starts with
anything else is an engine call ("SelectHelper Torch02"). Fields are split
like a shell's words, so '255 0 0 255' is one field. The answers print as
they come. The game's questions that neither --answer nor the control and
panel rules answer are asked on the terminal ("? GetTabSize:"), but for
those it asks every frame (GetSelectedMapWarning, GetHelperTreeItem): the
typed line is the answer, an empty one 0 (the game waits EditorHostTimeout
ms for it, so raise that setting to take your time). At the terminal the
game's frame traffic stays out of sight: the calls it sends every frame print
only when they change (a call that comes alike three times in a row goes
quiet, with a line saying so, until it changes), so what shows is the game's
changes, answers and errors. End of input ends the peer two seconds later.
Control characters the game sends (other than line breaks and tabs) print as
\\xNN, so no text of the game's moves the terminal's cursor or colours.

Usage:
  editor_host_peer.py SOCKET [--answer GetTabSize=4] [--seconds 30]
                             [--send 'flag\tlookAtKey\t1'] [--send-after GetTabSize]
                             [--wait-socket 30] [--interactive]
SOCKET is a path, or a bare name under $XDG_RUNTIME_DIR. Standard library only.
Exit status 0 when the game closed the connection or the time ran out, 1 when
it could not connect.
"""

import argparse
import os
import select
import shlex
import socket
import sys
import time

MAX_LINE = 64 * 1024

CONTROL_OPERATIONS = {
    "AddButtonToolBar", "AddComboBox", "AddComboBoxElement", "AddSplitElement", "AddMenu",
    "AddSubMenuItem", "AddSubSubMenuItem", "AddToolStrip", "GetMenuItem", "AddSplitButtonToolBar",
    "AddElementToSplit", "CreatePropertiesPanel", "CreateTrackItem", "CreateTrackRange",
}
# Operations the game sends without waiting for an answer.
NOTICE_OPERATIONS = {
    "AddSubMenuSeparator", "AddSubSubMenuSeparator", "AddTemplateControl", "AddPresetFunc",
    "AddPresetFuncParam", "SetVisibleTemplateMembers", "SetPresetFuncParamLabel",
    "UpdateCallbackControls", "ClearCallbackControls", "ShowConsoleError", "UpdateProperties",
    "ClearProperties", "InitSectorPanels", "AddSectorToList", "SetPosGameWindow",
    "SetPosSectorPresetWindow", "SetSizeGameWindow", "SetPosEditorWindow", "SetSizeEditorWindow",
    "SetCustomColor", "SetTabSize", "SetConsoleSize", "AddShaderTypeName", "AddMaterialName",
    "PrintConsole", "ConfigSaved", "DialogsClosed", "EditorObjectsReleased", "ClearMapWarnings",
    "ShowMapWarnings", "HideMapWarnings", "AddMapWarning", "AskText", "ShowSectorPresetsDialog",
    "AddTreeLink", "SetCameraItem", "SetCameraName", "AddEnvironmentPreset",
    "RemoveEnvironmentPreset", "SelectEnvironmentPreset", "ClearEnvironmentPresets",
    "ShowFXEditorWindow", "EnableTesterTool", "RefreshAnimTesterCombos", "SetAnimTesterAction",
    "RefreshSelectedEventProperties", "DestroyTrackItem", "DestroyTrackRange", "TracksCleared",
    "TesterDataChanged", "ClearTesterEvents", "AddTrackNode",
    "SetGizmoButtons", "BeginFrameUpdate", "ClearSectorList", "ShowHelperTree", "RefreshTreeFilters",
    "RemoveHelperTreeItem", "AddHelperTreeItem", "EndHelperTree", "EndRequests",
}


# Questions the game asks every frame: never put to the terminal, they keep
# the plain answer.
FRAME_QUESTIONS = {"GetSelectedMapWarning", "GetHelperTreeItem"}
# What the game sends every frame: at a terminal shown only when it changes.
FRAME_CALLS = FRAME_QUESTIONS | {"BeginFrameUpdate", "EndRequests"}
# At a terminal, a call sent this many times alike in a row goes quiet until
# it changes (a level's own frame traffic).
QUIET_AFTER = 3


def shown(text):
    """Text the game sent, safe for a terminal: the control characters other
    than line breaks and tabs (a carriage return, a terminal's escape codes)
    print as \\xNN."""
    return "".join(c if c in "\n\t" or not (ord(c) < 0x20 or 0x7f <= ord(c) < 0xa0) else "\\x%02x" % ord(c)
                   for c in text)


class Quiet:
    """At a terminal, which of the game's calls to leave out: the frame's
    traffic repeated as it came last time."""

    def __init__(self, on):
        self.on = on
        self.last = {}
        self.repeats = {}

    def keep(self, op, text):
        if not self.on:
            return True
        same = self.last.get(op) == text
        self.last[op] = text
        self.repeats[op] = self.repeats.get(op, 0) + 1 if same else 0
        if op in FRAME_CALLS:
            return not same
        if self.repeats[op] == QUIET_AFTER:
            print("peer: %s comes every frame alike; shown again when it changes" % shown(op), flush=True)
        return self.repeats[op] < QUIET_AFTER


PANEL_QUESTIONS = {
    "PanelGetStringValue", "PanelGetBoolValue", "PanelGetIntValue", "PanelGetFloatValue",
    "PanelGetVectorValue", "PanelAccessControlString", "PanelAccessPanelString",
    "PanelAccessControlBool", "PanelAccessPanelBool", "PanelAccessControlVector",
    "PanelAccessPanelVector", "PanelAccessControlInt", "PanelAccessPanelInt",
    "PanelAccessControlFloat", "PanelAccessPanelFloat",
}


def number_text(text, whole):
    try:
        value = float(text)
    except ValueError:
        return "0"
    return str(int(value)) if whole else repr(value)


class Panels:
    """The rows' values of the game's properties panels."""

    def __init__(self):
        self.values = {}

    def notice(self, op, rest):
        if len(rest) < 1:
            return
        rows = self.values.setdefault(rest[0], {})
        if op == "PanelClearControls" or op == "PanelDestroy":
            rows.clear()
        elif op in ("PanelAddEditText", "PanelAddComboBox", "PanelAddFileBrowser", "PanelAddCheckBox",
                    "PanelAddFloat", "PanelAddInt", "PanelSetStringValue", "PanelSetIntValue",
                    "PanelSetFloatValue") and len(rest) >= 3:
            rows[rest[1]] = rest[2]
        elif op in ("PanelAddVector3", "PanelAddVector4", "PanelAddColor", "PanelAddFloatColor",
                    "PanelSetVectorValue") and len(rest) >= 3:
            rows[rest[1]] = " ".join((rest[2:6] + ["0", "0", "0", "0"])[:4])

    def answer(self, op, rest):
        if not op.startswith("PanelGet") or len(rest) < 2:
            return "0"
        value = self.values.get(rest[0], {}).get(rest[1], "")
        if op == "PanelGetStringValue":
            return value
        if op == "PanelGetBoolValue":
            return "1" if value not in ("", "0") else "0"
        if op == "PanelGetIntValue":
            return number_text(value, True)
        if op == "PanelGetFloatValue":
            return number_text(value, False)
        return value if value else "0 0 0 0"


def escape(field):
    return field.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def split(line):
    """Unescaped fields of a line, or None when it is malformed."""
    fields, field, i = [], [], 0
    while i < len(line):
        c = line[i]
        if c == "\t":
            fields.append("".join(field))
            field = []
        elif c == "\\":
            i += 1
            if i >= len(line) or line[i] not in "tn\\":
                return None
            field.append({"t": "\t", "n": "\n", "\\": "\\"}[line[i]])
        else:
            field.append(c)
        i += 1
    fields.append("".join(field))
    return fields


LINE_KINDS = {"engine", "flag", "notify", "record", "ret"}


def typed_line(text, next_number):
    """The channel line for a line typed at the terminal, and whether it took
    an engine number; None for an empty or unreadable line."""
    text = text.strip()
    if not text:
        return None, False
    if "\t" in text:
        return text, False
    try:
        words = shlex.split(text)
    except ValueError as e:
        print("peer: cannot read the line: %s" % e, flush=True)
        return None, False
    if not words:
        return None, False
    if words[0] not in LINE_KINDS:
        words = ["engine"] + words
    if words[0] == "engine":
        words = ["engine", str(next_number)] + words[1:]
        return "\t".join(escape(w) for w in words), True
    return "\t".join(escape(w) for w in words), False


def resolve(name):
    if "/" in name:
        return name
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    if not runtime:
        sys.exit("editor_host_peer: XDG_RUNTIME_DIR is not set")
    return os.path.join(runtime, name)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("socket")
    parser.add_argument("--answer", action="append", default=[], help="OPERATION=VALUE")
    parser.add_argument("--send", action="append", default=[], help="a line to send once connected (\\t for tabs)")
    parser.add_argument("--send-after", default="", help="send the --send lines once the game sent this call")
    parser.add_argument("--seconds", type=float, default=60.0, help="how long to stay connected")
    parser.add_argument("--wait-socket", type=float, default=30.0, help="how long to wait for the socket")
    parser.add_argument("--interactive", action="store_true",
                        help="send the lines typed on standard input and ask the game's questions there")
    args = parser.parse_args()
    if args.interactive and args.seconds == 60.0:
        args.seconds = 24 * 3600.0
    answers = {}
    for a in args.answer:
        op, _, value = a.partition("=")
        answers[op] = value
    path = resolve(args.socket)

    sock = None
    deadline = time.monotonic() + args.wait_socket
    while time.monotonic() < deadline:
        try:
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.connect(path)
            break
        except OSError:
            sock.close()
            sock = None
            time.sleep(0.05)
    if sock is None:
        print("peer: could not connect to " + path, flush=True)
        return 1
    print("peer: connected", flush=True)

    last_panel = ["0"]

    queue = list(args.send)
    waiting_for = [None]
    # A wait counts only calls that came in after it began: those already
    # read were sent before the game could have seen the lines just sent.
    chunk = [0]
    wait_from = [0]

    def send_lines():
        while queue and waiting_for[0] is None:
            line = queue.pop(0).replace("{panel}", last_panel[0]).replace("\\t", "\t")
            if line.startswith("wait\t"):
                waiting_for[0] = line[5:]
                wait_from[0] = chunk[0] + 1
                break
            sock.sendall((line + "\n").encode("utf-8"))

    def heard(op):
        if waiting_for[0] == op and chunk[0] >= wait_from[0]:
            waiting_for[0] = None
            send_lines()

    pending = bool(args.send_after)
    if not pending:
        send_lines()

    next_control = 1
    next_engine = [1]
    panels = Panels()
    quiet = Quiet(args.interactive)
    buffer = b""
    end = time.monotonic() + args.seconds
    sock.settimeout(0.2)
    stdin_open = [args.interactive]

    # Read unbuffered: select must see every line that is not yet taken.
    typed = [b""]

    def next_typed(block):
        """The next whole line typed, None when none is there yet (or, when
        blocking, at the end of input, which also closes the input)."""
        while b"\n" not in typed[0]:
            if not block and not select.select([sys.stdin], [], [], 0)[0]:
                return None
            data = os.read(sys.stdin.fileno(), 4096)
            if not data:
                stdin_open[0] = False
                rest, typed[0] = typed[0], b""
                return rest.decode("utf-8", "replace") if rest else None
            typed[0] += data
        line, typed[0] = typed[0].split(b"\n", 1)
        return line.decode("utf-8", "replace")

    def read_typed():
        """Sends the lines typed at the terminal; False at the end of input."""
        while stdin_open[0]:
            text = next_typed(False)
            if text is None:
                break
            line, numbered = typed_line(text, next_engine[0])
            if line is not None:
                if numbered:
                    next_engine[0] += 1
                sock.sendall((line + "\n").encode("utf-8"))
        return stdin_open[0]

    def ask(op, rest):
        print(shown("? " + " ".join([op] + rest) + ":"), flush=True)
        text = next_typed(True) if stdin_open[0] else None
        return (text or "").strip() or "0"

    while time.monotonic() < end:
        if stdin_open[0]:
            try:
                ready, _, _ = select.select([sock, sys.stdin], [], [], 0.2)
            except (OSError, ValueError):
                ready = [sock]
            if sys.stdin in ready and not read_typed():
                # The end of input: the answers on their way still print.
                end = min(end, time.monotonic() + 2.0)
            if sock not in ready:
                continue
        try:
            data = sock.recv(65536)
        except socket.timeout:
            continue
        except OSError:
            break
        if not data:
            break
        chunk[0] += 1
        buffer += data
        while b"\n" in buffer:
            raw, buffer = buffer.split(b"\n", 1)
            if len(raw) > MAX_LINE:
                print("peer: overlong line dropped", flush=True)
                continue
            fields = split(raw.decode("utf-8", "replace"))
            if fields is not None and len(fields) >= 2 and fields[0] in ("ret", "fail"):
                print(shown(" ".join(fields)), flush=True)
                continue
            if fields is None or len(fields) < 3 or fields[0] != "call":
                print("peer: line dropped", flush=True)
                continue
            number, op, rest = fields[1], fields[2], fields[3:]
            text = "call " + " ".join([op] + rest)
            if quiet.keep(op, text):
                print(shown(text), flush=True)
            if not pending:
                heard(op)
            if op in NOTICE_OPERATIONS or (op.startswith("Panel") and op not in PANEL_QUESTIONS):
                panels.notice(op, rest)
                if pending and op == args.send_after:
                    pending = False
                    send_lines()
                continue
            if op in answers:
                value = answers[op]
            elif op in PANEL_QUESTIONS:
                value = panels.answer(op, rest)
            elif op in CONTROL_OPERATIONS:
                value = str(next_control)
                next_control += 1
                if op == "CreatePropertiesPanel":
                    last_panel[0] = value
            elif stdin_open[0] and op not in FRAME_QUESTIONS:
                value = ask(op, rest)
            else:
                value = "0"
            sock.sendall(("\t".join(["ret", number, escape(value)]) + "\n").encode("utf-8"))
            if pending and op == args.send_after:
                pending = False
                send_lines()
        if len(buffer) > MAX_LINE:
            print("peer: overlong line dropped", flush=True)
            buffer = b""
    sock.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
