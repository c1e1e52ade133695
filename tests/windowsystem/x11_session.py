"""The X server side of the window-system suite: one X server (Xvfb, on a display number it picks
itself) with a window manager, a simulated actuator and the program, driven through the X
server only, and what the cases look at in it: windows, their frames and stacking as the X
server reports them, questions on top, clicks where a user sees a button."""

import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

MAIN_TITLE = "PC Parametrierungsprogramm COM-TORVA"
READ_TITLE = "aus dem Antrieb lesen"
WRITE_TITLE = "in den Antrieb schreiben"
ORDER_DATA_TITLE = "Bestelldaten"
SAVE_AS_TITLE = "Speichern unter"
CLOCK_TITLE = "Echtzeituhr einstellen"
RECORDING_TITLE = "Datenaufzeichnung"
# The recording's progress window: "Aufzeichnung von Daten läuft".
RECORDING_RUNS_TITLE = "Aufzeichnung von Daten"
# "Das Abbrechen der Datenübertragung kann zu Datenverlust führen! Abbruch?"
CANCEL_QUESTION = 10013
# "Änderungen in %1 speichern?"
SAVE_QUESTION = 19101

# Where a user sees the buttons the cases click, from the client area's bottom right corner:
# a message box's two buttons ("Ja" left of "Nein"), and "Abbrechen" at the bottom right of a
# dialog (the template dialogs and the file dialog).
BOX_TWO = {"Ja": (143, 24), "Nein": (50, 24)}
# The save question has three: "Ja", "Nein", "Abbrechen".
BOX_THREE = {"Ja": (236, 24), "Nein": (143, 24), "Abbrechen": (50, 24)}
DIALOG_CANCEL = (30, 20)

# Bounds of the polls: generous, a busy two-core machine running the sanitizer build must
# stay far inside them.
START_S = 60
WINDOW_S = 30
# How long one look at a window may take: the X server answers at once, but a window that goes
# while it is looked at can keep the look waiting.
LOOK_S = 10
# How long a window frame is waited for inside a poll that looks again anyway.
FRAME_S = 3
JOB_S = 120
POLL_S = 0.05
DOWN_GRACE_S = 5
# An activation the case asked for that has not held yet is asked for again after this long.
ASK_AGAIN_S = 1
# While a case acts inside a job, the simulated actuator holds each answer this long: far below
# the program's reply time-out (2 s), and slow enough that the job goes on long after any
# question the case meets in it (a read then takes some two minutes, a write with its read-back
# over three).
HOLD_MS = 300
# A job asks the actuator again within a hold and a step's poll period; no request for this long
# (ten holds) means it has ended.
QUIET_S = 3
# The request a job's end sends: register 0 back to 0, the access it opened taken back.
CLOSING_WRITE = ("2000", "000", "00000000")

# The screens the cases run on: a desktop's and a laptop's.
SCREENS = {"1280x1024": (1280, 1024), "1366x768": (1366, 768)}
class CaseFailed(Exception):
    pass


_T0 = time.monotonic()


def step(text):
    """One line per step of a case, with the time since the start, for the test's output."""
    print("[%6.1f s] %s" % (time.monotonic() - _T0, text), flush=True)


def check(condition, message):
    if not condition:
        raise CaseFailed(message)


def wait_for(predicate, timeout, what):
    """Polls `predicate` until it returns something true; fails naming `what` after `timeout`."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise CaseFailed("timed out after %d s waiting for %s" % (timeout, what))
        time.sleep(POLL_S)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_wm_state(display, window, action, states):
    """Asks the window manager to change the state of `window` (_NET_WM_STATE: 0 remove, 1 add),
    as a pager or a window's own buttons do."""
    path = ctypes.util.find_library("X11")
    if not path:
        raise CaseFailed("the X library (libX11) is not installed")
    x11 = ctypes.CDLL(path)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise CaseFailed("cannot open the X display %s" % display)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.send_event = 1
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(dpy, b"_NET_WM_STATE", 0)
        event.xclient.format = 32
        event.xclient.data[0] = action
        for i, state in enumerate(states[:2]):
            event.xclient.data[1 + i] = x11.XInternAtom(dpy, state.encode(), 0)
        event.xclient.data[3] = 2  # from a pager: a user's request
        # SubstructureRedirectMask | SubstructureNotifyMask
        x11.XSendEvent(dpy, x11.XDefaultRootWindow(dpy), 0, (1 << 20) | (1 << 19), ctypes.byref(event))
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


class Session:
    """One X server with its window manager, one simulated actuator and one program run."""

    def __init__(self, program, sim, wm="openbox", screen=(1280, 1024), settings=None):
        self.wm_name = wm
        self.screen_w, self.screen_h = screen
        # Settings the program finds at its start (name -> value), as a user's earlier run left them.
        self.settings = settings or {}
        self.program_path = program
        self.sim_path = sim
        self.tmp = tempfile.mkdtemp(prefix="comtorva-x11-")
        self.procs = []
        self.display = None
        self.program = None
        self.sim = None
        self.request_log_path = os.path.join(self.tmp, "requests.log")
        self.held = 0

    # ---- start and stop ----

    def __enter__(self):
        try:
            self._start_x()
            self._start_wm()
            self._start_sim()
            self._start_program()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _log(self, name):
        return open(os.path.join(self.tmp, name), "wb")

    def _spawn(self, args, log, env=None, **kw):
        p = subprocess.Popen(args, stdout=kw.pop("stdout", log), stderr=log, env=env, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def _start_x(self):
        xvfb = shutil.which("Xvfb")
        if not xvfb:
            raise CaseFailed("Xvfb is not installed (scripts/setup installs the package xvfb)")
        read_end, write_end = os.pipe()
        try:
            self.xvfb = self._spawn(
                [xvfb, "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (self.screen_w, self.screen_h),
                 "-nolisten", "tcp", "-noreset"],
                self._log("xvfb.log"), pass_fds=(write_end,))
        finally:
            os.close(write_end)
        text = b""
        end = time.monotonic() + START_S
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while not text.endswith(b"\n"):
                left = end - time.monotonic()
                ready = select.select([pipe], [], [], max(0.0, left))[0] if left > 0 else []
                if not ready:
                    raise CaseFailed("the X server (Xvfb) did not start within %d s: %s" %
                                     (START_S, self._tail("xvfb.log")))
                chunk = pipe.read(64)
                if not chunk:
                    raise CaseFailed("the X server (Xvfb) ended at its start: %s" % self._tail("xvfb.log"))
                text += chunk
        self.display = ":" + text.decode().strip()
        self.env = dict(os.environ)
        self.env.update({"DISPLAY": self.display, "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
                         "HOME": os.path.join(self.tmp, "home"), "XDG_RUNTIME_DIR": os.path.join(self.tmp, "run")})
        for d in ("config", "home", "run"):
            os.makedirs(os.path.join(self.tmp, d), mode=0o700)

    def _start_wm(self):
        name = self.wm_name
        path = shutil.which(name)
        if not path:
            raise CaseFailed("the window manager %s is not installed (scripts/setup installs it)" % name)
        log = name + ".log"
        args = [path, "--sm-disable"] if name == "openbox" else [path]
        self.wm = self._spawn(args, self._log(log), env=self.env)

        def running():
            if self.wm.poll() is not None:
                raise CaseFailed("the window manager (%s) ended at its start: %s" % (name, self._tail(log)))
            return "window id" in self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check_rc=False)

        try:
            wait_for(running, START_S, "the window manager")
        except CaseFailed as e:
            raise CaseFailed("the window manager (%s) did not start: %s" % (name, e))

    def _start_sim(self):
        # At the real line's pace; a case slows a job further by holding its answers.
        args = [self.sim_path, "--request-log", self.request_log_path, "--commands", "--paced"]
        self.sim = self._spawn(args, self._log("sim.err"), stdout=subprocess.PIPE, stdin=subprocess.PIPE)
        ready = select.select([self.sim.stdout], [], [], START_S)[0]
        check(ready, "the simulated actuator did not start: %s" % self._tail("sim.err"))
        self.pty = self.sim.stdout.readline().decode().strip()
        check(self.pty.startswith("/dev/"), "the simulated actuator gave no device: %s" % self._tail("sim.err"))

    def start_again(self):
        """The program, which has ended, starts again on the same X server, window manager and
        simulated actuator."""
        check(not self.alive(), "the program still runs")
        self._start_program()

    def _start_program(self):
        env = dict(self.env)
        env.update({"QT_QPA_PLATFORM": "xcb", "COMTORVA_COM1": self.pty, "COMTORVA_PORT": "1",
                    "LANG": "C.UTF-8",
                    # The progress window's placing, stacking and keyboard hand-back, in the
                    # program's log a failure prints.
                    "QT_LOGGING_RULES": "comtorva.progress.window.debug=true",
                    "QT_MESSAGE_PATTERN": "[%{time process}] %{message}"})
        env.pop("LC_ALL", None)
        # Under the address sanitizer: the X keyboard library hands strndup a buffer that is not
        # terminated within the length it gives, which the strict string checks report although
        # nothing is read beyond that length.
        asan = env.get("ASAN_OPTIONS")
        if asan:
            env["ASAN_OPTIONS"] = asan.replace("strict_string_checks=1", "strict_string_checks=0")
        if self.settings:
            folder = os.path.join(self.tmp, "config", "Torva Kalmet GmbH")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "COM-TORVA.ini"), "w") as f:
                f.write("[General]\n" + "".join("%s=%s\n" % item for item in self.settings.items()))
        # Files the program writes beside itself (a data recording, say) go to this run's folder.
        work = os.path.join(self.tmp, "work")
        os.makedirs(work, exist_ok=True)
        self.program = self._spawn([self.program_path], self._log("program.log"), env=env, cwd=work)
        self.maximised_before_end = False
        self.main = wait_for(lambda: self.find(MAIN_TITLE), START_S, "the main window")

    def sim_command(self, command):
        """Sends one command to the simulated actuator. Returns, as it stood when the command
        took effect, the number of requests it had received and the last of them (command,
        number, value as the request log writes them; None before the first)."""
        check(self.sim.poll() is None, "the simulated actuator has ended: %s" % self._tail("sim.err"))
        self.sim.stdin.write((command + "\n").encode())
        self.sim.stdin.flush()
        ready = select.select([self.sim.stdout], [], [], WINDOW_S)[0]
        check(ready, "the simulated actuator did not answer %r: %s" % (command, self._tail("sim.err")))
        answer = self.sim.stdout.readline().decode().split()
        check(answer[:1] == command.split()[:1] and "requests" in answer,
              "the simulated actuator answered %r with %s" % (command, answer))
        at = answer.index("requests")
        last = tuple(answer[at + 3:at + 6]) if answer[at + 2:at + 3] == ["last"] else None
        return int(answer[at + 1]), last

    def requests(self):
        """(number of requests received so far, the last one): see sim_command."""
        return self.sim_command("count")

    def hold(self, ms=HOLD_MS):
        """From the next answer on, the simulated actuator holds each answer `ms` ms: a job goes
        on at a pace far slower than any machine's, so a case acts inside it at leisure."""
        if self.held == ms:
            return
        step("the actuator holds each answer %d ms" % ms if ms else "the actuator answers at the line's pace")
        self.sim_command("hold %d" % ms if ms else "go")
        self.held = ms

    def release(self):
        return self.hold(0)

    def talking(self, quiet_s=None):
        """True once the program sends the actuator another request, False when none comes
        within `quiet_s` (by default many times the pace of the answers): a job goes on asking,
        with a window of its own or without one (between its steps, say)."""
        quiet_s = quiet_s or QUIET_S
        before = self.requests()[0]
        end = time.monotonic() + quiet_s
        while time.monotonic() < end:
            time.sleep(POLL_S)
            if self.requests()[0] > before:
                return True
        return False

    def live_request_log(self):
        """The requests the simulated actuator has received so far."""
        self.sim_command("log")
        return self.request_log()

    def stop_sim(self):
        """Stops the simulated actuator; afterwards its request log can be read."""
        if self.sim and self.sim.poll() is None:
            self.sim.send_signal(signal.SIGTERM)
            try:
                self.sim.wait(timeout=30)
            except subprocess.TimeoutExpired:
                raise CaseFailed("the simulated actuator did not stop")

    def close(self):
        # Only what this session started, newest first.
        for p in reversed(self.procs):
            if p.stdin:
                p.stdin.close()
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    p.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
            if p.stdout:
                p.stdout.close()
        self.procs = []
        if os.environ.get("COMTORVA_KEEP_X11_LOGS"):
            print("logs kept in", self.tmp)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def _tail(self, name, lines=20):
        try:
            with open(os.path.join(self.tmp, name), "rb") as f:
                return b"\n".join(f.read().splitlines()[-lines:]).decode(errors="replace")
        except OSError:
            return "(no log)"

    def program_log(self):
        return self._tail("program.log", 150)

    # ---- the X server ----

    def x(self, args, check_rc=True, timeout=WINDOW_S):
        try:
            r = subprocess.run(args, env=self.env, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise CaseFailed("%s did not answer within %d s" % (args[0], timeout))
        if check_rc and r.returncode != 0:
            raise CaseFailed("%s failed: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
        return r.stdout.decode(errors="replace")

    def stacking(self):
        """The managed windows, bottom to top, as the window manager stacks them."""
        out = self.x(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check_rc=False)
        if "#" not in out:
            return []
        return [int(w.strip(), 16) for w in out.split("#", 1)[1].split(",") if w.strip()]

    def name(self, window):
        out = self.x(["xprop", "-id", str(window), "_NET_WM_NAME"], check_rc=False)
        if "=" not in out:
            return ""
        value = out.split("=", 1)[1].strip()
        return value[1:-1] if value.startswith('"') else value

    def windows(self):
        """(id, title) of every managed window, bottom to top."""
        return [(w, self.name(w)) for w in self.stacking()]

    def find(self, title_part):
        for w, n in self.windows():
            if title_part in n:
                return w
        return None

    def geometry(self, window):
        """The client area (x, y, width, height) on the screen."""
        out = self.x(["xwininfo", "-id", str(window)], timeout=LOOK_S)
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def frame_extents(self, window):
        """The window manager's frame around the client: left, right, top, bottom."""
        out = self.x(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check_rc=False)
        if "=" not in out:
            return None
        return tuple(int(v) for v in out.split("=", 1)[1].split(","))

    def all_titled(self, title_part):
        """Every X window whose title holds `title_part`, mapped or not (a window the program
        hid, or one the window manager took off the screen, is still found)."""
        out = self.x(["xdotool", "search", "--name", title_part], check_rc=False)
        return [int(w) for w in out.split()]

    def mapped(self, window):
        """True when the window is on the screen as far as the X server is concerned. A window
        that goes while it is looked at may keep the look waiting: it is not on the screen."""
        try:
            return "Map State: IsViewable" in self.x(["xwininfo", "-id", str(window)], check_rc=False,
                                                      timeout=LOOK_S)
        except CaseFailed:
            return False

    def describe(self, window):
        """What the X server and the window manager say of `window`, for a failure's message."""
        info = self.x(["xwininfo", "-id", str(window)], check_rc=False)
        keep = [line.strip() for line in info.splitlines()
                if line.strip().startswith(("Absolute", "Width", "Height", "Map State"))]
        state = self.x(["xprop", "-id", str(window), "_NET_WM_STATE", "WM_TRANSIENT_FOR"], check_rc=False)
        return "%s; %s" % ("; ".join(keep) or "gone", " ".join(state.split()))

    def active(self):
        out = self.x(["xprop", "-root", "_NET_ACTIVE_WINDOW"], check_rc=False)
        try:
            return int(out.split("#", 1)[1].split(",")[0].strip(), 16)
        except (IndexError, ValueError):
            return None

    def activate(self, window):
        """Asks the window manager to activate `window` until it is the active window. A window
        manager busy with a window the program maps meanwhile (a job's next step) may drop the
        request, or give the keyboard to that window after it: the request is made again."""
        asked = {"at": None, "times": 0}

        def active():
            if self.active() == window:
                return True
            now = time.monotonic()
            if asked["at"] is None or now - asked["at"] >= ASK_AGAIN_S:
                self.x(["xdotool", "windowactivate", str(window)], check_rc=False)
                asked["at"] = now
                asked["times"] += 1
            return False

        try:
            wait_for(active, WINDOW_S, "window %s to become active" % self.name(window))
        except CaseFailed:
            now = self.active()
            raise CaseFailed('window "%s" did not become active, asked %d times in %d s: the active window is '
                             '"%s" (%s); windows %s' % (self.name(window), asked["times"], WINDOW_S,
                                                        self.name(now) if now else "", now, self.windows()))

    def key(self, *keys):
        self.x(["xdotool", "key", "--delay", "40"] + list(keys))

    def click(self, x, y):
        self.x(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"])

    def wait_window(self, title_part, timeout=WINDOW_S):
        return wait_for(lambda: self.find(title_part), timeout, 'a window "%s"' % title_part)

    def wait_gone(self, window, timeout=WINDOW_S, what=None):
        step("waiting for %s" % (what or "window %d to go" % window))
        wait_for(lambda: window not in self.stacking(), timeout, what or "window %d to go" % window)

    def new_window(self, known, timeout=WINDOW_S, what="a new window"):
        return wait_for(lambda: next((w for w in self.stacking() if w not in known), None), timeout, what)

    def new_question(self, known, timeout=WINDOW_S, what="a question", quiet=False):
        """A message box that is not among `known`: a progress window that a job step opens
        meanwhile (or that shows anew as another X window) is no question. With `quiet`, one
        look: None when there is none."""
        def look():
            return next((w for w in self.stacking() if w not in known and self.message_id(w)), None)

        if quiet:
            return look()
        return wait_for(look, timeout, what)

    # ---- the program ----

    def alive(self):
        return self.program.poll() is None

    def menu(self, popup_key, item_keys, expect_title, enabled_within=WINDOW_S, starts_job=False):
        """Runs a menu command from the keyboard and waits for the window it opens. A command
        still disabled leaves the menu open, or (when the menu showed it enabled a moment
        before its rule changed) closes it without effect: it is tried again until it runs
        (within `enabled_within` seconds). A command that `starts_job` may talk to the actuator
        for a while before its window shows."""
        step("menu %s %s for %r" % (popup_key, " ".join(item_keys), expect_title))
        end = time.monotonic() + enabled_within
        while True:
            self.activate(self.main)
            self.key(popup_key)
            # The popup is up once it is mapped; its items take keys from then on. A key that
            # reached the window before it was active opens nothing: it is pressed again.
            try:
                wait_for(self._popup_open, 5, "the menu to open")
            except CaseFailed:
                if time.monotonic() > end:
                    raise CaseFailed("the menu for %r did not open within %d s" % (expect_title, enabled_within))
                step("the menu did not open; again")
                continue
            before = self.requests()[0] if starts_job else None
            self.key(*item_keys)
            try:
                # A command that runs closes the menu at once.
                wait_for(lambda: not self._popup_open(), 2, "the menu to close")
                try:
                    return self.wait_window(expect_title, 10)
                except CaseFailed:
                    # A job that talks to the actuator before it shows its window (its answers
                    # held, say) has started: its window comes.
                    if not starts_job or self.requests()[0] == before:
                        raise
                    return self.wait_window(expect_title, JOB_S)
            except CaseFailed:
                if time.monotonic() > end:
                    raise CaseFailed("the menu command for %r did not run within %d s" %
                                     (expect_title, enabled_within))
                if self._popup_open():
                    # One Escape only: a second one would reach whatever window is active.
                    self.key("Escape")
                    wait_for(lambda: not self._popup_open(), WINDOW_S, "the menu to close")
                step("the command did not run yet; again")

    def _popup_open(self):
        out = self.x(["xdotool", "search", "--onlyvisible", "--pid", str(self.program.pid)], check_rc=False)
        managed = set(self.stacking())
        for line in out.split():
            w = int(line)
            # A popup menu is the program's only window on the screen that the window
            # manager does not manage (it bypasses the manager).
            if w not in managed and "Override Redirect State: yes" in self.x(["xwininfo", "-id", str(w)],
                                                                              check_rc=False):
                return True
        return False

    def message_id(self, box):
        """The string id of a message box: the program names it in the window's role."""
        out = self.x(["xprop", "-id", str(box), "WM_WINDOW_ROLE"], check_rc=False)
        if '"message-' not in out:
            return None
        return int(out.split('"message-', 1)[1].split('"', 1)[0])

    def answer(self, box, yes):
        """Answers a Yes/No question as a user does: once it is wholly on top, a click at its
        button."""
        check_on_top(self, box, "message %s" % self.message_id(box))
        answer_by_click(self, box, "Ja" if yes else "Nein")

    def click_cancel(self, progress):
        """A click at the progress window's Cancel: it lies at the bottom right of the window.
        The progress window must be the topmost window there."""
        step("click Cancel")
        self.click_button(progress, 40, 20, "Cancel of the progress window")

    def frame(self, window, timeout=None):
        """The window's frame on the screen, title bar and borders included, as (left, top,
        right, bottom), right and bottom exclusive."""
        x, y, w, h = self.geometry(window)
        left, right, top, bottom = wait_for(lambda: self.frame_extents(window), timeout or WINDOW_S,
                                            "the frame of %s" % (self.name(window) or window))
        return (x - left, y - top, x + w + right, y + h + bottom)

    def _top_level(self, window):
        """The child of the root window that holds `window` (the window manager's frame)."""
        while True:
            out = self.x(["xwininfo", "-tree", "-id", str(window)], check_rc=False)
            root = parent = None
            for line in out.splitlines():
                line = line.strip()
                if line.startswith("Root window id:"):
                    root = int(line.split(":", 1)[1].split()[0], 16)
                elif line.startswith("Parent window id:"):
                    parent = int(line.split(":", 1)[1].split()[0], 16)
            if parent is None or parent == root:
                return window
            window = parent

    def window_at(self, x, y):
        """The managed window the X server shows at screen point (x, y): the pointer is moved
        there and the window under it asked for."""
        # Without --sync, which waits for a motion that never comes when the pointer is there
        # already: the pointer's place is polled instead.
        self.x(["xdotool", "mousemove", str(x), str(y)])
        found = {}

        def there():
            # A window that goes while it is asked about (a job step's window at the step's end)
            # fails the look: looked at again.
            out = self.x(["xdotool", "getmouselocation", "--shell"], check_rc=False)
            found.clear()
            found.update(line.split("=", 1) for line in out.splitlines() if "=" in line)
            return found.get("X") == str(x) and found.get("Y") == str(y)

        wait_for(there, WINDOW_S, "the pointer at (%d,%d)" % (x, y))
        under = int(found["WINDOW"]) if "WINDOW" in found else None
        if under is None:
            return None
        under = self._top_level(under)
        for w in reversed(self.stacking()):
            if self._top_level(w) == under:
                return w
        return under

    def click_button(self, window, from_right, from_bottom, what):
        """A click where a user sees the button `what` of `window`: `from_right`, `from_bottom`
        pixels from its client area's bottom right corner. The window must be the topmost one at
        that point, as the X server reports it. A window the window manager is still mapping or
        stacking (one just shown anew under another owner, say) is looked at until it is, within
        the bound; one that no longer exists fails the look at once."""
        seen = {}

        def topmost_there():
            x, y, w, h = self.geometry(window)
            seen["at"] = (x + w - from_right, y + h - from_bottom)
            seen["top"] = self.window_at(*seen["at"])
            return seen["top"] == window

        try:
            wait_for(topmost_there, WINDOW_S, "%s to be the topmost window there" % what)
        except CaseFailed:
            top = seen.get("top")
            raise CaseFailed('the click at %s %s would go to "%s", not to "%s": windows %s' %
                             (what, seen.get("at"), self.name(top) if top else top, self.name(window),
                              self.windows()))
        # The pointer is there already.
        self.x(["xdotool", "click", "1"])

    def maximised(self):
        out = self.x(["xprop", "-id", str(self.main), "_NET_WM_STATE"], check_rc=False)
        return "_NET_WM_STATE_MAXIMIZED_HORZ" in out and "_NET_WM_STATE_MAXIMIZED_VERT" in out

    def set_maximised(self, maximised):
        """Maximises or restores the main window through the window manager, as its maximise
        button does: the standard request to the root window (the title bar may lie above the
        screen's edge, out of a click's reach)."""
        if self.maximised() == maximised:
            return
        step("maximise the main window" if maximised else "restore the main window")
        before = self.frame(self.main)
        send_wm_state(self.display, self.main, 1 if maximised else 0,
                      ("_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"))

        def done():
            if self.maximised() != maximised:
                return False
            # The window manager gives the window its new size (a window larger than the screen
            # may keep its width when restored).
            now = self.frame(self.main)
            return now != before and (not maximised or now[2] - now[0] >= self.screen_w - 10)

        wait_for(done, WINDOW_S, "the main window to be %s" % ("maximised" if maximised else "restored"))

    def restore_through_wm(self):
        """Restores the maximised main window through the window manager, as its button does,
        and waits until the manager reports it so (its frame may stay where it was)."""
        step("restore the main window")
        send_wm_state(self.display, self.main, 0, ("_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"))
        wait_for(lambda: not self.maximised(), WINDOW_S, "the main window to be restored")

    def close_main_through_wm(self):
        """Alt+F4 on the main window: the window manager asks the program to close it."""
        step("close the main window (Alt+F4)")
        self.activate(self.main)
        self.key("alt+F4")

    def wait_exit(self, timeout=JOB_S):
        try:
            return self.program.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise CaseFailed("the program did not end within %d s" % timeout)

    def request_log(self):
        with open(self.request_log_path) as f:
            return [line.split() for line in f if line.strip()]


# ---- what the cases look at ----


def progress_windows(s):
    return s.all_titled(WRITE_TITLE) + s.all_titled(READ_TITLE)


def progress_problem(s, w):
    """What is wrong with progress window `w` now, or None when it is mapped, managed, above the
    main window and wholly on the screen."""
    if not s.mapped(w):
        return "not mapped"
    order = s.stacking()
    if w not in order or s.main not in order:
        return "not managed by the window manager"
    if order.index(w) < order.index(s.main):
        return "below the main window"
    try:
        x, y, width, height = s.geometry(w)
    except CaseFailed:
        # Destroyed since it was listed, as a window is at its step's end: it counts as down.
        return "gone"
    if x < 0 or y < 0 or x + width > s.screen_w or y + height > s.screen_h:
        return "not wholly on the screen (%d,%d %dx%d)" % (x, y, width, height)
    return None


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check_on_top(s, question, what, went=None):
    """The question's whole frame is on top: no window stacked above it covers any part of it
    (the progress window least of all), as the X server reports frames and stacking, and it has
    the keyboard. Polled until the window system has settled. A question that may go by itself
    meanwhile (Cancel's, with its job) is looked at until `went()` says it has: False then."""
    state = {"problem": "not looked at", "went": False}

    def clear():
        order = s.stacking()
        if question not in order:
            state["problem"] = "not managed by the window manager"
            return False
        try:
            mine = s.frame(question, FRAME_S)
            for w in order[order.index(question) + 1:]:
                if not s.mapped(w):
                    continue
                try:
                    theirs = s.frame(w, FRAME_S)
                except CaseFailed:
                    # Unmapped or destroyed while measured, as a progress window is at its
                    # job's end: it covers nothing.
                    if not s.mapped(w):
                        continue
                    raise
                if overlaps(theirs, mine):
                    state["problem"] = 'covered by "%s" (frame %s over %s)' % (s.name(w), theirs, mine)
                    return False
        except CaseFailed as e:
            # A window destroyed between listing and measuring: looked at again.
            state["problem"] = str(e)
            return False
        if s.active() != question:
            state["problem"] = "without the keyboard (the active window is %s)" % s.active()
            return False
        return True

    seen = []

    def settled():
        if clear():
            return True
        if went and went():
            state["went"] = True
            return True
        if state["problem"] not in seen:
            seen.append(state["problem"])
        return False

    try:
        wait_for(settled, WINDOW_S, "%s on top" % what)
    except CaseFailed:
        raise CaseFailed("%s is not wholly on top: %s; windows %s" % (what, state["problem"], s.windows()))
    if state["went"]:
        return False
    step("%s is on top, no part of it covered%s" % (what, " (before: %s)" % "; ".join(seen) if seen else ""))
    return True


def answer_by_click(s, box, button):
    """Clicks `button` of message box `box` where a user sees it."""
    buttons = BOX_THREE if s.message_id(box) == SAVE_QUESTION else BOX_TWO
    step('click "%s" of message %s' % (button, s.message_id(box)))
    s.click_button(box, *buttons[button], what='"%s"' % button)
    s.wait_gone(box, what="the question to close")
