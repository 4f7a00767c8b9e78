// The thin file edge of the text drop-file readers and writers: the
// existence check, reading the lines, remembering the line-end convention,
// and the atomic write-back. Everything about a format's content lives in
// its own pure parse and format functions.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

struct DropFileJob;

// The drop file at job.caller.DropFilePath must exist and open for
// reading; otherwise job.report hears of it and the read fails with 53 at
// `location`.
void CheckDropFile(const DropFileJob& job, int location);

// CheckDropFile(location), then the lines of job.caller.DropFilePath; the
// file's line-end convention goes to job.held.lineEnd for the writer.
std::vector<std::string> LoadDropFileLines(const DropFileJob& job, int location);

// Replaces the drop file with `bytes` (atomically: a reader on another node
// never sees half a file). Failures end the run at `location`.
void SaveDropFile(const DropFileJob& job, std::string_view bytes, int location);

// Runs `step` so that nothing but a RunError (or the run's own end) leaves
// it: an allocation failure becomes failure 7 and any other library
// exception failure 5, both at `location`, so the error trap always has a
// number to log.
void GuardedStep(int location, const std::function<void()>& step);

}  // namespace rb
