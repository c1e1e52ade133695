#!/usr/bin/env python3
"""COM-TORVA in a real window system.

What the offscreen platform cannot show is checked here: how a window manager stacks the
program's windows, where it puts them on the screen, and what a close through the window
manager does while a job runs. Each case starts its own X server (Xvfb, on a display number
the server picks itself) with a window manager (openbox or icewm: they treat transient windows
differently), a simulated actuator on a pseudo-terminal and the program, and drives the
program through the X server only: keys and clicks go to whatever window is on top at that
point, as a user's do.

    window_system_suite.py --program BIN --sim BIN --case NAME [--wm openbox|icewm]
                           [--screen 1280x1024|1366x768]

A case that cannot start the X server or the window manager fails with a message saying so.
Every wait is a bounded poll for a condition, never a sleep that assumes a speed.
"""

import argparse
import os
import shutil
import sys
import time

# The suite's own helpers lie beside it; no compiled copy of them is left in the source tree.
sys.dont_write_bytecode = True
from x11_session import (CANCEL_QUESTION, CLOCK_TITLE, CLOSING_WRITE, CaseFailed, DIALOG_CANCEL,
                         DOWN_GRACE_S, FRAME_S, JOB_S, ORDER_DATA_TITLE, POLL_S, READ_TITLE, RECORDING_RUNS_TITLE,
                         RECORDING_TITLE,
                         SAVE_AS_TITLE, SAVE_QUESTION, SCREENS, Session, WINDOW_S, WRITE_TITLE,
                         answer_by_click, check, check_on_top, progress_problem, progress_windows,
                         step, wait_for)


# ---- the cases ----


def progress_window(s, title):
    return s.wait_window(title, JOB_S)


def start_read(s):
    s.release()
    s.menu("alt+n", ["l"], READ_TITLE, enabled_within=JOB_S, starts_job=True)
    return progress_window(s, READ_TITLE)


def start_write_held(s):
    """A write whose answers the actuator holds (see Session.hold): it runs until the case lets
    it go at the line's pace."""
    s.hold()
    return s.menu("alt+n", ["s"], WRITE_TITLE, enabled_within=JOB_S, starts_job=True)


def job_ended(s):
    """True once a job has ended: no progress window is left, the actuator's last request was
    the job's closing write, and no request follows it. Waits out the quiet only when the
    first two hold."""
    if progress_windows(s):
        return False
    if s.requests()[1] != CLOSING_WRITE:
        return False
    return not s.talking()


def wait_job_end(s, what):
    """Lets the job go at the line's pace and waits for its end."""
    step("waiting for %s" % what)
    s.release()
    wait_for(lambda: job_ended(s), JOB_S, what)


def ask_cancel_question_after(s, trigger):
    """Runs `trigger` and returns the transfer question it brings up (failing on any other)."""
    known = set(s.stacking())
    trigger()
    box = s.new_question(known)
    message = s.message_id(box)
    if message == SAVE_QUESTION:
        # The document holds changes: "Nein" to saving them, then the transfer question.
        known.add(box)
        s.answer(box, yes=False)
        box = s.new_question(known, what="the transfer question")
        message = s.message_id(box)
    check(message == CANCEL_QUESTION, "expected the question %d, got message %d" % (CANCEL_QUESTION, message))
    return box


def write_walks(log):
    """The write walks in the simulated actuator's request log: each a run of register writes
    outside a handshake, in order. A write that ran to its end is followed by its read-back."""
    walks = []
    run = []
    for i, r in enumerate(log):
        if r[0] == "2000" and "handshake" not in r:
            run.append((r[1], r[2]))
            continue
        if len(run) >= 20:
            walks.append((run, i))
        run = []
    if len(run) >= 20:
        walks.append((run, len(log)))
    return walks


def wait_write_end(s):
    """Waits for a write to end with its read-back (that the read-back ran, the request log
    shows afterwards)."""
    wait_job_end(s, "the write and its read-back to end")


def case_close_during_write(s):
    start_read(s)
    wait_job_end(s, "the read to end")

    # "Nein": the program and the write go on to the write's end. The write is held meanwhile:
    # it cannot end before the close is answered.
    progress = start_write_held(s)
    box = ask_cancel_question_after(s, s.close_main_through_wm)
    # The progress window moves under the question as it opens (shown anew, maybe as a new X
    # window): it is looked for by its title, for a while.
    try:
        # The write ends with a read-back, whose window has the read's title.
        progress = wait_for(lambda: s.find(WRITE_TITLE) or s.find(READ_TITLE), WINDOW_S, "the write's progress window")
    except CaseFailed:
        raise CaseFailed("no progress window of the held write while the close's question stands: %s" %
                         s.windows())
    check(s.main in s.stacking(), "the main window went while the question was open")
    s.answer(box, yes=False)
    wait_write_end(s)
    check(s.alive(), 'the program ended although the transfer question was answered "Nein"')
    check(s.main in s.stacking(), 'the main window went although the question was answered "Nein"')

    # "Ja": the job is cancelled and the program ends by itself, without a crash.
    progress = start_write_held(s)
    box = ask_cancel_question_after(s, s.close_main_through_wm)
    s.answer(box, yes=True)
    code = s.wait_exit()
    check(code == 0, "the program ended with %d after the cancelled write:\n%s" % (code, s.program_log()))

    s.stop_sim()
    log = s.request_log()
    walks = write_walks(log)
    check(walks, "no write walk reached the simulated actuator")
    whole, whole_end = walks[0]
    # The write answered "Nein" sent all its values and went on to its read-back.
    read_back = [r for r in log[whole_end:] if r[0] == "1000"]
    check(len(read_back) >= 100, 'the write answered "Nein" did not reach its read-back')
    # The cancelled one stopped before the end of its walk (the cancel may even come before the
    # walk's first value): all writes after the whole walk, its read-back's included, are fewer.
    later = [r for r in log[whole_end:] if r[0] == "2000" and "handshake" not in r and r[1] != "000"]
    check(len(later) < len(whole), "the cancelled write still sent all %d values" % len(whole))
    cut = []
    if len(walks) > 1:
        # What it sent is the beginning of the same walk (the same registers; a value such as the
        # time of the write may differ); what follows the cancel (writes to register 0) is the
        # link's orderly close.
        cut = [number for number, _ in walks[1][0] if number != "000"]
        registers = [number for number, _ in whole if number != "000"]
        check(cut == registers[:len(cut)], "the cancelled write sent other registers than the whole one")
        check(not [r for r in log[walks[1][1]:] if r[0] == "1000"], "the cancelled write went on to a read-back")
    step("the actuator holds the %d values of the whole write; the cancelled one sent %d" % (len(whole), len(cut)))


def answer_close_questions_no(s, before_no=None):
    """Alt+F4 on the main window, then "Nein" to each question of the close (saving the changes,
    if asked, and the transfer question). `before_no(box)` runs while the transfer question
    stands, as a user who takes a while."""
    known = set(s.stacking())
    s.close_main_through_wm()
    answered = []
    while True:
        box = s.new_question(known)
        message = s.message_id(box)
        check(message in (SAVE_QUESTION, CANCEL_QUESTION), "expected a close question, got message %s" % message)
        known.add(box)
        if message == CANCEL_QUESTION and before_no:
            before_no(box)
        s.answer(box, yes=False)
        answered.append(message)
        if message == CANCEL_QUESTION:
            break
    step("answered %s" % answered)
    check(s.alive(), 'the program ended although the transfer question was answered "Nein"')


def sample_progress_until_job_ends(s, with_read_back=True, last_seen_up=False):
    """From now to the job's end the progress window (the write's, then its read-back's) is
    mapped, wholly on the screen and above the main window at every sample. Between two steps
    there may be no window at all; a new one must be up within the bound, and a window that was
    up must stay up until it goes.

    Where the job stands comes from the actuator: the job's last progress window (the
    read-back's, for a write) is held until a sample has seen it up, the rest runs at the line's
    pace, and the job has ended once it sent its closing write and nothing after it.
    `last_seen_up`: the job's last progress window was seen up just before (the job may end
    before the first sample)."""
    last_title = READ_TITLE if with_read_back else None
    up = set()
    first_seen = {}
    # A window is unmapped just before it is destroyed at its step's end; a slow program (the
    # sanitizer build) may take a while between the two. A window that was up fails only when it
    # stays down, still existing, for longer than this (the fault left it down for 20 s).
    down_since = {}
    seen_last = last_seen_up
    samples = 0
    end = time.monotonic() + JOB_S
    while True:
        windows = progress_windows(s)
        now = time.monotonic()
        last_shown = any(last_title is None or last_title in s.name(w) for w in windows)
        if seen_last or not last_shown:
            s.release()
        else:
            s.hold()
        if not windows and job_ended(s):
            check(seen_last, "the job ended without its last progress window seen on the screen")
            break
        check(now < end, "the job did not end within %d s" % JOB_S)
        for w in windows:
            first_seen.setdefault(w, now)
            what = progress_problem(s, w)
            if what is None:
                up.add(w)
                down_since.pop(w, None)
                if last_title is None or last_title in s.name(w):
                    seen_last = True
                continue
            down_since.setdefault(w, now)
            if w in up and now - down_since[w] <= DOWN_GRACE_S:
                continue
            if (w in up or now - first_seen[w] > WINDOW_S) and w in progress_windows(s):
                # Only a window that still exists counts: the job may have moved on meanwhile.
                raise CaseFailed('the progress window "%s" is %s after "Nein" (windows: %s)' %
                                 (s.name(w) or w, what, s.windows()))
        samples += 1
        time.sleep(POLL_S)
    check(s.alive(), "the program ended with the job")
    step("%d samples: the progress window stayed up until the job ended" % samples)


def case_progress_back_after_no(s):
    """Close during a write, "Nein" to both questions after the write's step has ended under the
    transfer question (its read-back began): the progress window is back on the screen above the
    main window, with Cancel, until the job ends. (Answered at once, questions_on_top shows it.)"""
    start_read(s)
    wait_job_end(s, "the read to end")

    def until_read_back(box):
        step("the question stands until the read-back begins")
        # The rest of the write at the line's pace; the read-back is held again once its window
        # is there, so it goes on long after the answer.
        s.release()
        wait_for(lambda: s.all_titled(READ_TITLE), JOB_S, "the write's read-back to begin under the question")
        s.hold()

    start_write_held(s)
    answer_close_questions_no(s, until_read_back)
    sample_progress_until_job_ends(s)


def case_recording_progress_on_screen(s):
    recording = s.menu("alt+r", ["Down", "Down", "Down", "Return"], RECORDING_TITLE)
    # Half an hour, typed into the duration, which has the keyboard: the recording cannot end by
    # its own time before the case has cancelled it, however long the case takes.
    s.key("ctrl+a", "3", "0")
    # "Start" lies at the dialog's bottom left. The recording's answers are held: it samples
    # slowly, and its window stays while the case looks at it.
    s.hold()
    x, y, w, h = s.geometry(recording)
    s.click(x + 45, y + h - 20)
    progress = s.new_window(set(s.stacking()) | {recording, s.main}, JOB_S, "the recording's progress window")
    x, y, w, h = s.geometry(progress)
    extents = wait_for(lambda: s.frame_extents(progress), WINDOW_S, "the progress window's frame")
    left, right, top, bottom = extents
    frame = (x - left, y - top, x + w + right, y + h + bottom)
    check(frame[0] >= 0 and frame[1] >= 0 and frame[2] <= s.screen_w and frame[3] <= s.screen_h,
          "the progress window's frame %s (title bar included) is not wholly on the %dx%d screen" %
          (frame, s.screen_w, s.screen_h))

    # End the recording again through its Cancel.
    def window():
        return s.find(RECORDING_RUNS_TITLE)

    def click():
        check(cancel_question(s, window, s.talking), "the recording's progress window went before its Cancel")

    box = ask_cancel_question_after(s, click)
    s.answer(box, yes=True)
    s.release()
    s.wait_gone(progress, JOB_S, "the recording to stop")


# ---- questions met during a job: never covered, answered by a click ----


class Job:
    """A read, or a write with its read-back, that questions are met in. The actuator holds the
    job's answers while its questions are met, so it goes on long after each of them; when it
    has ended all the same, the next question starts a new one."""

    def __init__(self, s, kind):
        self.s = s
        self.kind = kind
        self.titles = (READ_TITLE,) if kind == "read" else (WRITE_TITLE, READ_TITLE)

    def running(self):
        """A window of the job exists (shown, or hidden for a moment), or the program still
        talks to the actuator: between two steps, and before its read-back shows its window, a
        job has none."""
        if any(self.s.all_titled(t) for t in self.titles):
            return True
        return self.s.talking()

    def going_on(self):
        """The job runs and is not at its closing write: it has at least one more request to
        make, each held (see Session.hold), before it can end."""
        return self.running() and self.s.requests()[1] != CLOSING_WRITE

    def window(self):
        """The job's progress window the window manager shows, else None."""
        for w, name in reversed(self.s.windows()):
            if any(t in name for t in self.titles):
                return w
        return None

    def start(self):
        # At the line's pace until its window shows (a write talks a while before it shows one):
        # held from then on.
        self.s.release()
        if self.kind == "read":
            self.s.menu("alt+n", ["l"], READ_TITLE, enabled_within=JOB_S, starts_job=True)
        else:
            self.s.menu("alt+n", ["s"], WRITE_TITLE, enabled_within=JOB_S, starts_job=True)

    def await_window(self, timeout=JOB_S):
        """The job's progress window, the job held; None once the job has ended. A job without a
        window (between two steps, or before its read-back shows one) goes on at the line's pace
        until it shows one."""
        found = {}

        def shown():
            w = self.window()
            if w:
                self.s.hold()
                found["window"] = w
                return True
            if any(self.s.all_titled(t) for t in self.titles):
                # There, but not managed for the moment (shown anew under a new owner).
                return False
            if not self.s.talking():
                found["window"] = None
                return True
            self.s.release()
            return False

        wait_for(shown, timeout, "the %s's progress window" % self.kind)
        return found["window"]

    def shown_or_started(self):
        """Waits for the job's progress window; once no job runs, starts one."""
        def shown():
            if self.await_window():
                return True
            self.start()
            return False  # looked at again: held once its window shows

        wait_for(shown, JOB_S, "the %s's progress window" % self.kind)

    def meet(self, question, what):
        """Runs `question(s, job)`, which returns whether the job still ran while its question
        stood; a job that ended before is followed by a new one and the question met again."""
        for _ in range(3):
            self.shown_or_started()
            if question(self.s, self):
                return
            step("the %s ended before %s stood; again in a new one" % (self.kind, what))
        raise CaseFailed("three %ss ended before %s could be met" % (self.kind, what))

    def back_on_screen(self, what):
        """After a question: the progress window is mapped, wholly on the screen and above the
        main window, unless the job has no window any more (it ended, or its step did)."""
        state = {"problem": None}

        def up():
            if not any(self.s.all_titled(t) for t in self.titles):
                return True
            w = self.window()
            state["problem"] = progress_problem(self.s, w) if w else "not managed by the window manager"
            return state["problem"] is None

        try:
            wait_for(up, WINDOW_S, "the progress window back")
        except CaseFailed:
            raise CaseFailed("the progress window is %s after %s: %s" % (state["problem"], what, self.s.windows()))

    def until_end(self):
        """The progress window is watched until the job ends. Its questions may have taken the job
        to its end, or near it: the watch begins in a job whose window is seen up, else in a new
        one."""
        state = {"last": False}
        last_title = READ_TITLE if self.kind == "write" else None

        def up():
            w = self.await_window()
            if w is None:
                self.start()
                return False
            if progress_problem(self.s, w) is not None:
                return False
            state["last"] = last_title is None or last_title in self.s.name(w)
            return True

        try:
            wait_for(up, JOB_S, "the %s's progress window up" % self.kind)
        except CaseFailed:
            # Never up: the samples say what is wrong with it.
            pass
        sample_progress_until_job_ends(self.s, with_read_back=self.kind == "write", last_seen_up=state["last"])


def cancel_reachable(s, job, what, dialog):
    """While a service dialog stands, the progress window of the step the job is in stands above
    the main window, and where the screen has room for it beside the dialog, above the dialog
    with its Cancel the topmost window at its place. (Without such room it stands below the
    dialog.) A step that ends while its window is looked at is met again in the next step's
    window; a job that has ended shows none."""
    state = {"window": None, "problem": "not looked at"}

    def reachable():
        # The step's window; between two steps, the next step's (held once it shows).
        w = job.window() or job.await_window()
        state["window"] = w
        if not w:
            return "ended"
        order = s.stacking()
        if w not in order or not s.mapped(w):
            # Going at its step's end, or not placed yet: looked at again.
            state["problem"] = "not on the screen"
            return False
        if s.main not in order or order.index(w) < order.index(s.main):
            state["problem"] = "not above the main window"
            return False
        if dialog in order and order.index(w) < order.index(dialog):
            return "below"
        # A window just shown (a write hands over to its read-back) is framed and placed by the
        # window manager for a moment after it is listed: looked at until that has settled.
        try:
            x, y, width, height = s.geometry(w)
            top = s.window_at(x + width - 40, y + height - 20)
        except CaseFailed:
            state["problem"] = "gone while measured"
            return False
        if top == w:
            return "reachable"
        state["problem"] = 'under "%s" (%s)' % (s.name(top) if top else "", top)
        return False

    try:
        how = wait_for(reachable, WINDOW_S, "Cancel of the progress window within reach")
    except CaseFailed:
        w = state["window"]
        raise CaseFailed("Cancel of the progress window %s is %s while %s stands: %s; the window %s; the main window %s" %
                         (w, state["problem"], what, s.windows(), s.describe(w) if w else "gone",
                          s.describe(s.main)))
    if how == "below":
        step("no room beside %s: the progress window stands below it" % what)


def meet_dialog(s, job, popup, keys, title, what, service):
    dialog = s.menu(popup, keys, title, enabled_within=JOB_S)
    check_on_top(s, dialog, what)
    during = job.running()
    if during and service:
        # A service dialog leaves the job's Cancel within reach.
        cancel_reachable(s, job, what, dialog)
    step('click "Abbrechen" of %s' % what)
    s.click_button(dialog, *DIALOG_CANCEL, what='"Abbrechen" of %s' % what)
    s.wait_gone(dialog, what="%s to close" % what)
    return during


def meet_order_data(s, job):
    return meet_dialog(s, job, "alt+n", ["d"], ORDER_DATA_TITLE, "Bestelldaten", True)


def meet_clock(s, job):
    # During a job the clock is the Service menu's first command that is enabled.
    return meet_dialog(s, job, "alt+r", ["Return"], CLOCK_TITLE, "Echtzeituhr", True)


def meet_save_as(s, job):
    """During a job "Speichern unter" opens from the close: "Ja" to saving the changes of a set
    that has no file yet. "Abbrechen" there gives up the close; the job goes on."""
    if not job.running():
        return False
    known = set(s.stacking())
    s.close_main_through_wm()
    box = s.new_question(known, what="the close's save question")
    message = s.message_id(box)
    check(message in (SAVE_QUESTION, CANCEL_QUESTION), "expected a close question, got message %s" % message)
    check(message == SAVE_QUESTION, "the close did not ask to save the changes read")
    check_on_top(s, box, "the close's save question")
    known.add(box)
    if not job.going_on():
        answer_by_click(s, box, "Abbrechen")
        return False
    answer_by_click(s, box, "Ja")
    dialog = wait_for(lambda: s.find(SAVE_AS_TITLE), WINDOW_S, "Speichern unter")
    check_on_top(s, dialog, "Speichern unter")
    during = job.running()
    step('click "Abbrechen" of Speichern unter')
    s.click_button(dialog, *DIALOG_CANCEL, what='"Abbrechen" of Speichern unter')
    s.wait_gone(dialog, what="Speichern unter to close")
    check(s.alive(), "the program ended although saving was given up")
    job.back_on_screen('"Abbrechen" in Speichern unter')
    return during


# How long a click's question is waited for before the clicked window is looked at again.
CLICK_SETTLE_S = 8


def cancel_question(s, progress, job_runs):
    """Clicks Cancel of the progress window `progress()` and returns Cancel's question, or None
    when the window went before it could be clicked (its step ended: the job goes on with its
    next window, or has ended). A dialog that opened just before moves the progress window
    under it: it is hidden and shown again as its own, and a click that comes while that is
    under way is lost, as it would be for a user. Clicked again, as a user would, on the window
    shown now, while the job runs."""
    known = set(s.stacking())
    window = progress()
    for attempt in range(3):
        if not window:
            return None
        try:
            s.click_cancel(window)
        except CaseFailed:
            # Looked at while it went (the X server may even keep the look waiting for it):
            # only a window that is still there counts.
            if window in progress_windows(s) and window in s.stacking():
                raise
            step("the progress window %d went before the click" % window)
            window = progress()
            continue
        try:
            return s.new_question(known, timeout=CLICK_SETTLE_S, what="Cancel's question")
        except CaseFailed:
            pass
        now = progress()
        if not now or not job_runs():
            break
        step("no question after the click on Cancel of window %d (now %d): again" % (window, now))
        window = now
    return s.new_question(known, what="Cancel's question")


def meet_cancel_question(s, job, answer="Nein"):
    if not job.window():
        return False
    box = cancel_question(s, job.window, job.running)
    if box is None:
        return False

    # A job that ends while its Cancel question stands takes the question along, as if answered
    # "Nein": the question is met again in a new job.
    def went():
        return box not in s.stacking() and not job.running()

    def gone_with_the_job():
        step("the %s ended while Cancel's question stood, which went with it; again in a new one" % job.kind)
        return False

    message = s.message_id(box)
    if message is None and went():
        return gone_with_the_job()
    check(message == CANCEL_QUESTION, "Cancel brought message %s" % message)
    if not check_on_top(s, box, "Cancel's question", went):
        return gone_with_the_job()
    during = job.running()
    try:
        answer_by_click(s, box, answer)
    except CaseFailed:
        if not went():
            raise
        return gone_with_the_job()
    if answer == "Nein":
        job.back_on_screen('"Nein" to Cancel\'s question')
    return during


def close_question_or_end(s, known, job):
    """The close's next question; None when the program ended instead. A job may end before the
    close's answer (to saving, say) is taken, however many answers the actuator still holds when
    the case decides; the close then has no transfer question to ask and the program ends, as it
    should. It starts again with a set read, so that the case goes on in a new job."""
    found = wait_for(lambda: s.new_question(known, timeout=0, what="a question", quiet=True) or
                     (not s.alive() and "ended"), WINDOW_S, "a question of the close")
    if found != "ended":
        return found
    code = s.wait_exit()
    check(code == 0, "the program ended with %d at the close:\n%s" % (code, s.program_log()))
    check(s.requests()[1] == CLOSING_WRITE and not s.talking(),
          "the program ended at the close while the %s ran, without asking the transfer question" % job.kind)
    step("the %s ended before the close's answer was taken: the program closed; it starts again" % job.kind)
    maximised = s.maximised_before_end
    s.start_again()
    start_read(s)
    wait_job_end(s, "the read to end")
    s.set_maximised(maximised)
    return None


def meet_close_questions(s, job, answer="Nein"):
    """Alt+F4 on the main window, then each question of the close: saving the changes (when
    asked) and the transfer question, answered `answer`. Should the job end before the close
    asked its transfer question, the close is given up ("Abbrechen" to saving), or, when it ends
    before the answer to saving is taken, the program closes and starts again."""
    if not job.running():
        return False
    known = set(s.stacking())
    s.maximised_before_end = s.maximised()
    s.close_main_through_wm()
    during = True
    while True:
        box = close_question_or_end(s, known, job)
        if box is None:
            return False
        message = s.message_id(box)
        check(message in (SAVE_QUESTION, CANCEL_QUESTION), "expected a close question, got message %s" % message)
        known.add(box)
        check_on_top(s, box, "the close's %s question" % ("save" if message == SAVE_QUESTION else "transfer"))
        during = during and job.going_on()
        if message == SAVE_QUESTION:
            answer_by_click(s, box, "Nein" if during else "Abbrechen")
            if not during:
                return False
            continue
        answer_by_click(s, box, answer)
        break
    if answer == "Nein":
        check(s.alive(), 'the program ended although the transfer question was answered "Nein"')
        job.back_on_screen('"Nein" to the close')
    return during


# The questions of one job, in the order a case meets them; the close comes last, its "Nein"
# leaves the job running.
JOB_QUESTIONS = [
    (meet_order_data, "Bestelldaten"),
    (meet_clock, "Echtzeituhr"),
    (meet_save_as, "Speichern unter"),
    (meet_cancel_question, "Cancel's question"),
    (meet_close_questions, "the close's questions"),
]


def tour(s, kind, window_states, questions=JOB_QUESTIONS, until_end=True):
    """One job of `kind`: every question of `questions` with the main window in each of
    `window_states` (maximised or not), then the progress window is watched until the job
    ends. Returns the job."""
    job = Job(s, kind)
    for maximised in window_states:
        s.set_maximised(maximised)
        for question, what in questions:
            step("%s during the %s, main window %s" % (what, kind, "maximised" if maximised else "at its start"))
            job.meet(question, what)
    if until_end:
        job.until_end()
    return job


def case_questions_on_top(s):
    """Every question and dialog a user can meet during a read and during a write, with the main
    window at its start and maximised: wholly on top, with the keyboard, answered by clicks at
    their buttons; after "Nein" the progress window is up, above the main window, until the job
    ends."""
    # The first read: the set holds no changes yet, so the close asks no save question.
    tour(s, "read", (False,), [q for q in JOB_QUESTIONS if q[0] is not meet_save_as])
    tour(s, "write", (True, False))
    job = tour(s, "read", (True,), [q for q in JOB_QUESTIONS if q[0] is not meet_close_questions], until_end=False)

    # "Ja" to Cancel's question with Echtzeituhr open: the read stops, the dialog stays.
    job.meet(meet_clock_then_cancel, "Cancel's question over Echtzeituhr")
    # "Ja" to the close's transfer question: the read is cancelled, the program ends with 0.
    job.meet(lambda s, job: meet_close_questions(s, job, "Ja"), "the close's questions")
    code = s.wait_exit()
    check(code == 0, "the program ended with %d after the cancelled read:\n%s" % (code, s.program_log()))


def meet_clock_then_cancel(s, job):
    clock = s.menu("alt+r", ["Return"], CLOCK_TITLE, enabled_within=JOB_S)
    if not job.running():
        s.click_button(clock, *DIALOG_CANCEL, what='"Abbrechen" of Echtzeituhr')
        s.wait_gone(clock, what="Echtzeituhr to close")
        return False
    cancel_reachable(s, job, "Echtzeituhr", clock)
    during = meet_cancel_question(s, job, "Ja")
    if not during and job.running():
        # Its window went between two steps before Cancel could be clicked: met again.
        s.click_button(clock, *DIALOG_CANCEL, what='"Abbrechen" of Echtzeituhr')
        s.wait_gone(clock, what="Echtzeituhr to close")
        return False
    wait_for(lambda: not job.running(), JOB_S, "the read to stop")
    check(s.alive(), "the program ended after Cancel")
    check(clock in s.stacking(), "the clock dialog went with the cancelled read")
    s.click_button(clock, *DIALOG_CANCEL, what='"Abbrechen" of Echtzeituhr')
    s.wait_gone(clock, what="Echtzeituhr to close")
    return during


def case_restored_on_screen(s):
    """The program started maximised, its normal rectangle stored under a larger monitor: once
    the user restores it, the window stands on the screen, title bar, borders and status bar
    included, with the frame the window manager gives a window that is not maximised."""
    wait_for(s.maximised, WINDOW_S, "the main window to start maximised")
    s.restore_through_wm()
    state = {}

    def on_screen():
        # The manager frames the restored window in its own time: looked at until it stands.
        frame = state["frame"] = s.frame(s.main, FRAME_S)
        return frame[0] >= 0 and frame[1] >= 0 and frame[2] <= s.screen_w and frame[3] <= s.screen_h

    try:
        wait_for(on_screen, WINDOW_S, "the restored main window on the screen")
    except CaseFailed:
        raise CaseFailed("the restored main window's frame %s (title bar and borders included) is not wholly "
                         "on the %dx%d screen" % (state.get("frame"), s.screen_w, s.screen_h))


CASES = {
    "close_during_write": case_close_during_write,
    "progress_back_after_no": case_progress_back_after_no,
    "recording_progress_on_screen": case_recording_progress_on_screen,
    "questions_on_top": case_questions_on_top,
    "restored_on_screen": case_restored_on_screen,
}

# What a case finds in the settings at the program's start.
CASE_SETTINGS = {
    # A normal rectangle stored on a large monitor, the window closed maximised.
    "restored_on_screen": {"WindowPos": "0000 0000 1920 1200", "IsMaximized": "1"},
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--wm", default="openbox", choices=["openbox", "icewm"])
    parser.add_argument("--screen", default="1280x1024", choices=sorted(SCREENS))
    args = parser.parse_args()
    for tool in ("xdotool", "xprop", "xwininfo"):
        if not shutil.which(tool):
            print("FAIL: %s is not installed (scripts/setup installs it)" % tool)
            return 1
    run = CASES[args.case]
    started = time.monotonic()
    try:
        with Session(os.path.abspath(args.program), os.path.abspath(args.sim), args.wm, SCREENS[args.screen],
                     CASE_SETTINGS.get(args.case)) as s:
            try:
                run(s)
            except CaseFailed as e:
                print("FAIL %s under %s on %s: %s" % (args.case, args.wm, args.screen, e))
                print("windows: %s" % s.windows())
                if os.environ.get("COMTORVA_KEEP_X11_LOGS") and shutil.which("import"):
                    s.x(["import", "-window", "root", os.path.join(s.tmp, "failure.png")], check_rc=False)
                print("program output:\n%s" % s.program_log())
                return 1
    except CaseFailed as e:
        print("FAIL %s: %s" % (args.case, e))
        return 1
    print("PASS %s under %s on %s in %.1f s" % (args.case, args.wm, args.screen, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
