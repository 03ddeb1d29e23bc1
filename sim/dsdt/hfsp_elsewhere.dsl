// HFSP where the fan byte is not: at 0x30 of the EC, and at 0x2F of a
// memory region that is no EC at all.
DefinitionBlock ("", "DSDT", 2, "LENOVO", "TP-XX   ", 0x00000001)
{
    OperationRegion (GNVS, SystemMemory, 0x7F000000, 0x0100)
    Field (GNVS, AnyAcc, NoLock, Preserve)
    {
        Offset (0x2F),
        HFSP,   8
    }

    Scope (\_SB)
    {
        Device (EC)
        {
            Name (_HID, EisaId ("PNP0C09"))
            OperationRegion (ECOR, EmbeddedControl, 0x00, 0x0100)
            Field (ECOR, ByteAcc, NoLock, Preserve)
            {
                Offset (0x30),
                HFSP,   8
            }
        }
    }
}
