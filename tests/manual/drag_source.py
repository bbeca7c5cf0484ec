#!/usr/bin/python3
# A drag source for trying drops by hand under X: a small window whose label
# starts a drag of the URIs given (text/uri-list) when the mouse drags it, as
# a file manager does. Prints "drag-end" and, when the drop was not taken,
# "drag-failed RESULT" on standard output. Needs python3-gi and gir1.2-gtk-3.0
# (Debian), not needed by the program or its tests.
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

TARGET_URI_LIST = 0


def main(uris):
    window = Gtk.Window(title="drag source")
    window.set_default_size(160, 100)
    window.connect("destroy", Gtk.main_quit)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    window.add(box)
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                        [Gtk.TargetEntry.new("text/uri-list", 0, TARGET_URI_LIST)],
                        Gdk.DragAction.COPY)

    def on_data_get(_widget, _context, data, _info, _time):
        data.set_uris(uris)

    def on_failed(_widget, _context, result):
        print("drag-failed", result.value_nick, flush=True)
        return True  # no snap-back animation

    box.connect("drag-data-get", on_data_get)
    box.connect("drag-failed", on_failed)
    box.connect("drag-end", lambda *_: print("drag-end", flush=True))
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: drag_source.py URI...")
    main(sys.argv[1:])
