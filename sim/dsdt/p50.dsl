// A dual-fan ThinkPad: HFSP at 0x2F and beside it the fan select at 0x31,
// whose bit 0 picks the fan HFSP and the speed registers serve.
DefinitionBlock ("", "DSDT", 2, "LENOVO", "TP-N1E  ", 0x00001550)
{
    External (\_SB.PCI0.GFX0.DD1F, DeviceObj)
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
                    Method (_STA, 0, NotSerialized)
                    {
                        Return (0x0F)
                    }

                    OperationRegion (ECOR, EmbeddedControl, 0x00, 0x0100)
                    Field (ECOR, ByteAcc, NoLock, Preserve)
                    {
                        Offset (0x2F),
                        HFSP,   8,
                        Offset (0x31),
                        HFNI,   1,
                            ,   7,
                        Offset (0x78),
                        TMP0,   8,
                        Offset (0x84),
                        HFN1,   16,
                        Offset (0xEF),
                        HECR,   8
                    }
                }
            }
        }
    }
}
