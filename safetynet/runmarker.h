// The marker beside the log: a file that exists while the program regulates
// the fan, removed once the fan is verified back with the EC firmware. One
// left at a start means the previous run ended while regulating, and nobody
// handed the fan back. Its time is refreshed each cycle, so it says when.
#ifndef QUORVEL_SAFETYNET_RUNMARKER_H
#define QUORVEL_SAFETYNET_RUNMARKER_H

extern const char kRunMarkerFile[];  // in the working directory, like the log
// Logged once a process when a link or a folder stands in the marker's place,
// which is then neither read, written nor deleted.
extern const char kRunMarkerRefused[];

// Creates the marker, or refreshes its time when it exists. 1 on success;
// 0 for a link or a folder in its place, which is logged and left alone.
int MarkRegulating();
// The same with a given text in place of the time.
int RefreshRunMarker(const char* when);
// Removes the marker, open or not; a link or a folder in its place stays.
void RemoveRunMarker();

// When a marker is left: logs (to the file) that the previous run ended
// while regulating, with the local time it was last refreshed, removes it,
// and returns 1 with the logged text in `text` (cut to `size`), for the
// window to show once it exists. Else 0 and `text` empty.
int ReportStaleRunMarker(char* text, int size);

#endif
