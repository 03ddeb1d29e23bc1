// The XML the Task Scheduler gives back for the autostart task, any bytes of
// it, read into its facts and judged; and a task composed from any paths,
// which must read back as itself. Buffers are heap copies of their exact size.
#include <string.h>

#include <memory>
#include <string>

#include "core/autostarttask.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  std::string command = in.Text(AUTOSTART_PATH_SIZE - 1);
  std::string folder = in.Text(AUTOSTART_PATH_SIZE - 1);
  std::string user = in.Text(200);
  int xml_size = 1 + (int)(in.Word() % AUTOSTART_XML_SIZE);
  std::unique_ptr<char[]> xml(new char[xml_size]);
  int length = ComposeTaskXml(xml.get(), xml_size, command.c_str(), folder.c_str(), user.c_str());
  FUZZ_CHECK(length >= 0 && length < xml_size && (int)strlen(xml.get()) == length);
  TaskFacts facts;
  char why[AUTOSTART_TEXT_SIZE];
  if (length > 0) {
    TaskFactsFromXml(xml.get(), facts);
    FUZZ_CHECK(command == facts.command);
    FUZZ_CHECK(folder == facts.folder);
    FUZZ_CHECK(user == facts.trigger_user);
    FUZZ_CHECK(CheckTaskFacts(facts, command.c_str(), folder.c_str(), why, sizeof why) ==
               !user.empty());
  }
  int why_size = 1 + in.Byte() % 64;
  // The rest is what a scheduler gave back.
  std::string kept = in.Bytes(in.Left());
  std::unique_ptr<char[]> text(new char[kept.size() + 1]);
  memcpy(text.get(), kept.c_str(), kept.size() + 1);
  TaskFactsFromXml(text.get(), facts);
  FUZZ_CHECK(Terminated(facts.command, sizeof facts.command));
  FUZZ_CHECK(Terminated(facts.folder, sizeof facts.folder));
  FUZZ_CHECK(Terminated(facts.trigger_user, sizeof facts.trigger_user));
  FUZZ_CHECK(Terminated(facts.time_limit, sizeof facts.time_limit));
  std::unique_ptr<char[]> small(new char[why_size]);
  CheckTaskFacts(facts, command.c_str(), folder.c_str(), small.get(), why_size);
  FUZZ_CHECK(Terminated(small.get(), (size_t)why_size));
  return 0;
}
