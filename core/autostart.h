// Starting with Windows, for the tray menu and for `quorvel.exe /autostart`.
// The program asks for administrator rights, so a Run key or the Startup
// folder would bring a UAC prompt at every logon (or nothing): on Vista and
// later the Task Scheduler starts it at the user's logon with the highest
// privileges instead; Windows XP, which has neither UAC nor that scheduler,
// gets the user's Run key. Window thread, or a process of its own; each call
// opens and closes what it needs.
#ifndef QUORVEL_CORE_AUTOSTART_H
#define QUORVEL_CORE_AUTOSTART_H

#include <windows.h>
#include <taskschd.h>

// 1 when Windows starts this very program at logon.
int AutostartIsOn();

// Turns it on (the task made, or replaced, and read back) or off. `text`
// gets the log line's text: what was done, or which step failed and why.
// Returns 1 on success.
int SetAutostart(int on, char* text, int size);

// The two calls Wine 8 does not do as Windows does: the one that makes the
// task (ITaskFolder::RegisterTask; Wine keeps only the task's settings) and
// the one that reads back the XML kept (ITaskFolder::GetTask and
// IRegisteredTask::get_Xml; Wine writes it anew from what it kept). The
// tests replace them.
typedef HRESULT (*RegisterTaskFn)(ITaskFolder* folder, BSTR name, BSTR xml, IRegisteredTask** task);
typedef HRESULT (*ReadTaskXmlFn)(ITaskFolder* folder, BSTR name, BSTR* xml);
extern RegisterTaskFn autostart_register_task;
extern ReadTaskXmlFn autostart_read_task_xml;
HRESULT RealRegisterTask(ITaskFolder* folder, BSTR name, BSTR xml, IRegisteredTask** task);
HRESULT RealReadTaskXml(ITaskFolder* folder, BSTR name, BSTR* xml);

// 1 on Vista and later (the task), 0 on XP (the Run key); tests take the
// other way.
extern int (*autostart_uses_task)();

#endif
