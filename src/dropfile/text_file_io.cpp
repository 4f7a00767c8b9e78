// File edge of the text drop files: check, read, remember, write back.
#include "dropfile/text_file_io.h"

#include <exception>
#include <new>
#include <utility>

#include "base/errors.h"
#include "dropfile/drop_file_job.h"
#include "dropfile/text_fields.h"
#include "platform/dos_files.h"

namespace rb {

// When the file is missing, DosFileProblem is asked for a reason; if it gives none, a fixed text
// stands in, so the report and the error never carry an empty reason.
void CheckDropFile(const DropFileJob& job, int location) {
  if (DosFileExists(job.caller.DropFilePath)) return;
  // The reason now, before the program's pause: the BBS may write the file
  // meanwhile.
  FileTrouble trouble{"read", FullDosPath(job.caller.DropFilePath),
                      DosFileProblem(job.caller.DropFilePath)};
  if (trouble.reason.empty()) trouble.reason = "it was not there when the door looked";
  // The report is optional: with none attached the notice is skipped, but the failure is still
  // thrown.
  if (job.report) job.report->Missing(trouble);
  throw RunError(fail::kFileNotFound, location, std::move(trouble));
}

std::vector<std::string> LoadDropFileLines(const DropFileJob& job, int location) {
  CheckDropFile(job, location);
  std::string bytes = ReadDosFile(job.caller.DropFilePath, location);
  // The line end is taken from the raw bytes before splitting drops it, so the writer sends the
  // file back with the same convention.
  job.held.lineEnd = DetectLineEnd(bytes);
  return SplitTextLines(bytes);
}

void SaveDropFile(const DropFileJob& job, std::string_view bytes, int location) {
  ReplaceDosFile(job.caller.DropFilePath, bytes, location);
}

void GuardedStep(int location, const std::function<void()>& step) {
  try {
    step();
  } catch (const RunError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw RunError(fail::kOutOfMemory, location);
  } catch (const std::exception&) {
    throw RunError(fail::kIllegalFunctionCall, location);
  }
}

}  // namespace rb
