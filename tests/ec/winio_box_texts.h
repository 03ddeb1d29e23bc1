// What the message box of a driver that did not start must say, written out
// here once for the unit and the end-to-end tests: the fixed lines with the
// blank one below them, and each line of advice.
#ifndef QUORVEL_TESTS_EC_WINIO_BOX_TEXTS_H
#define QUORVEL_TESTS_EC_WINIO_BOX_TEXTS_H

#include <string>

namespace box_text {

const std::string kHead =
    "Error during initialization of WinIo Driver.\r\n"
    "(winio.sys missing in app folder or failed to load)\r\n\r\n";
const char kAdmin[] =
    "请以管理员身份运行 Quorvel (右键单击, 以管理员身份运行): 只有管理员才能启动驱动程序。";
const char kBlocked[] =
    "驱动程序被 Windows 或杀毒软件阻止: 其保护历史记录或隔离区说明是哪个文件及原因。";
const char kRestart[] = "驱动程序的服务仍标记为删除: 请重新启动 Windows, 然后再启动 Quorvel。";
const char kNoDll[] = "请将 WinIo.dll 和 WinIo.sys 放入程序文件夹 (杀毒软件可能已将其删除)。";
const char kNotTheDriver[] =
    "此 DLL 不是 WinIo 端口驱动程序: 请将该驱动程序的 WinIo.dll 和 WinIo.sys 放入程序文件夹。";
const char kNoSys[] =
    "缺少驱动程序文件: 请将 WinIo.sys (用 WinIo32.dll 时为 WinIo32.sys) 放入程序文件夹, 与 DLL "
    "放在一起。";

const char kPawnNotInstalled[] =
    "PawnIO 未安装: 请运行 PawnIO 的安装程序 (Windows 10 1809 或更高版本, 64 位), 然后再启动 "
    "Quorvel。";
const char kPawnAdmin[] =
    "请以管理员身份运行 Quorvel (右键单击, 以管理员身份运行): 只有管理员才能打开 PawnIO 设备。";
const char kPawnModule[] =
    "请将 PawnIO 模块 LpcACPIEC.bin (PawnIO.Modules 的签名发布文件) 放入程序文件夹。";
const char kPawnRefused[] =
    "PawnIO 只加载签名的模块: 请使用 PawnIO.Modules 发布的 LpcACPIEC.bin, 不要用自己编译或修改过的"
    "文件。";
const char kPawnNoDevice[] = "无法打开 PawnIO 设备 \\\\.\\PawnIO";

}  // namespace box_text

#endif
