// A newer T-series ThinkPad: HFSP at 0x2F, the sensors at 0x78 to 0x7F
// only, and the EC's revision byte at 0xEF.
DefinitionBlock ("", "DSDT", 2, "LENOVO", "TP-N24  ", 0x00001310)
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
                        Offset (0x2F),
                        HFSP,   8,
                        Offset (0x78),
                        TMP0,   8,
                        Offset (0xEF),
                        HECR,   8
                    }
                }
            }
        }
    }
}
