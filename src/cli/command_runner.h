#pragma once

struct ParsedCommandLine;

// Runs what the arguments ask for other than the window: the usage, the version, or one
// command, without a window and without a display (the offscreen platform, which the PDF
// writer's fonts need). Messages go to stderr, results to stdout. The exit status: 0 done,
// 1 failed, 2 wrong usage (the message, then the usage text).
int runCommandLine(int &argc, char **argv, const ParsedCommandLine &parsed);
