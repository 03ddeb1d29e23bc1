// A ThinkPad that runs its fan through other registers: its EC region
// declares nothing at 0x2F and the fan control at 0x93 to 0x98.
DefinitionBlock ("", "DSDT", 2, "LENOVO", "TP-R0R  ", 0x00001330)
{
    Scope (\_SB)
    {
        Device (PCI0)
        {
            Name (_HID, EisaId ("PNP0A08"))
            Device (LPCB)
            {
                Name (_ADR, 0x001F0000)
                Device (EC)
                {
                    Name (_HID, EisaId ("PNP0C09"))
                    OperationRegion (ECOR, EmbeddedControl, 0x00, 0x0100)
                    Field (ECOR, ByteAcc, NoLock, Preserve)
                    {
                        Offset (0x2E),
                        HKEY,   8,
                            ,   8,
                        Offset (0x78),
                        TMP0,   8,
                        Offset (0x93),
                        FANC,   8,
                        FSP0,   8,
                        FSP1,   8,
                        FSP2,   8,
                        FSP3,   8,
                        FSP4,   8
                    }
                }
            }
        }
    }
}
