#!/usr/bin/env python3
"""Runs the shipped example through the main program's automation server:
creates "Zorvik.App", claims the process, opens the example, simulates it,
writes the spectrum data file and the chart as a PNG picture, prints the
chi-square of the fit regions, saves the document with its spectra and
releases the objects, which ends the server.

  run_example.py <example.xzvk> <output folder>

The program must be registered for the user (zorvik -RegServerPerUser)."""

import os
import shutil
import sys

import zorvik_automation as za

CLIENT = "run-example"
# Width of the chart's picture in pixels (at most the width of the chart).
PICTURE_WIDTH = 800


def claim():
    """A server process of our own: one whose OLEUser is empty."""
    passed = []
    for _ in range(10):
        app = za.create("Zorvik.App")
        if app.OLEUser == "":
            app.OLEUser = CLIENT
            return app
        passed.append(app)  # held, so that the next creation goes elsewhere
    raise SystemExit("run-example: no free Zorvik process")


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    example, out_dir = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    os.makedirs(out_dir, exist_ok=True)
    # The program keeps its backup beside the file opened last: a copy in the
    # output folder is opened, so that the source tree stays as it was.
    copy = os.path.join(out_dir, os.path.basename(example))
    shutil.copyfile(example, copy)
    example = copy
    app = claim()
    fit = za.create("Zorvik.Fit")
    app.ShowMessages = False
    if not app.OpenAs(example):
        print(app.LastMessage, file=sys.stderr)
        return 1
    if not app.CalculateSpectrum():
        print(app.LastMessage)
        return 1
    stem = os.path.join(out_dir, os.path.splitext(os.path.basename(example))[0])
    data = stem + "-simulated.dat"
    if not app.WriteSpectrumData(data):
        print(app.LastMessage, file=sys.stderr)
        return 1
    print("wrote %s" % data)
    # The hidden window sized so that its chart is wider than the picture.
    app.Width, app.Height = PICTURE_WIDTH + 300, 650
    thumbnail = app.GetThumbnailAsVariant(PICTURE_WIDTH)
    if thumbnail is None:
        print("run-example: the chart gave no picture", file=sys.stderr)
        return 1
    picture = stem + "-chart.png"
    with open(picture, "wb") as f:
        f.write(za.bmp_to_png(thumbnail))
    print("wrote %s" % picture)
    print("Fit.Chi2 %.6g" % fit.Chi2())
    saved = stem + "-simulated.xzvk"
    if not app.SaveAs(saved):
        print(app.LastMessage, file=sys.stderr)
        return 1
    print("saved %s" % saved)
    del fit, app  # the last release ends the server
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
