// File edge of the text drop files: check, read, remember, write back.
#include "dropfile/text_file_io.h"

#include <exception>
#include <new>

#include "door/check_drop_file.h"
#include "door/errors.h"
#include "door/state.h"
#include "dropfile/text_fields.h"
#include "platform/dos_files.h"

namespace rb {

std::vector<std::string> LoadDropFileLines(Session& s, int location) {
  CheckDropFile(s, location);
  std::string bytes = ReadDosFile(s.caller.DropFilePath, location);
  s.held.lineEnd = DetectLineEnd(bytes);
  return SplitTextLines(bytes);
}

void SaveDropFile(Session& s, std::string_view bytes, int location) {
  ReplaceDosFile(s.caller.DropFilePath, bytes, location);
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
