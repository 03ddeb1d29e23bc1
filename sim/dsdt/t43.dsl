// An IBM-era ThinkPad's EC as its firmware declares it: one EmbeddedControl
// region, the fan-level byte HFSP at 0x2F, the temperatures and the fan
// speed where the program reads them. Names besides HFSP are made up.
DefinitionBlock ("", "DSDT", 1, "IBM   ", "TP-1Y   ", 0x00003001)
{
    Name (OSYS, 0x07D0)
    Method (OSIF, 1, NotSerialized)
    {
        If (LEqual (Arg0, 0x07D1))
        {
            Store (Arg0, OSYS)
        }
        Return (OSYS)
    }

    Scope (\_SB)
    {
        Device (PCI0)
        {
            Name (_HID, EisaId ("PNP0A03"))
            Device (LPC)
            {
                Name (_ADR, 0x001F0000)
                OperationRegion (LPCS, PCI_Config, 0x00, 0x0100)
                Field (LPCS, AnyAcc, NoLock, Preserve)
                {
                    Offset (0x60),
                    PIRA,   8
                }

                Device (EC)
                {
                    Name (_HID, EisaId ("PNP0C09"))
                    Name (_GPE, 0x1C)
                    Method (_REG, 2, NotSerialized)
                    {
                        If (LEqual (Arg0, 0x03))
                        {
                            Store (Arg1, ECON)
                        }
                    }

                    Name (ECON, Zero)
                    OperationRegion (ECOR, EmbeddedControl, 0x00, 0x0100)
                    Field (ECOR, ByteAcc, NoLock, Preserve)
                    {
                        HDBM,   1,
                            ,   1,
                            ,   1,
                        HFNE,   1,
                        Offset (0x01),
                        Offset (0x2F),
                        HFSP,   8,
                        Offset (0x31),
                        HBLT,   8,
                        Offset (0x78),
                        TMP0,   8,
                        TMP1,   8,
                        TMP2,   8,
                        TMP3,   8,
                        TMP4,   8,
                        TMP5,   8,
                        TMP6,   8,
                        TMP7,   8,
                        Offset (0x84),
                        HFN1,   16
                    }

                    Method (FANL, 1, NotSerialized)
                    {
                        Store (Arg0, HFSP)
                        Return (HFSP)
                    }
                }
            }
        }
    }
}
