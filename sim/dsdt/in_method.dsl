// The EC's region and field declared inside a method, behind a call to a
// method declared later (whose arguments a reader cannot count yet), and
// a second field list in an If: HFSP at 0x2F all the same, the region
// starting at 0x20.
DefinitionBlock ("", "DSDT", 2, "LENOVO", "TP-YY   ", 0x00000002)
{
    Scope (\_SB)
    {
        Device (EC)
        {
            Name (_HID, EisaId ("PNP0C09"))
            Method (INIT, 0, Serialized)
            {
                LATE (0x01, 0x02)
                OperationRegion (ECHI, EmbeddedControl, 0x20, 0x20)
                Field (ECHI, ByteAcc, NoLock, Preserve)
                {
                    Offset (0x0F),
                    HFSP,   8
                }
                Store (0x80, HFSP)
            }

            Method (LATE, 2, NotSerialized)
            {
                If (LGreater (Arg0, Arg1))
                {
                    OperationRegion (ECLO, EmbeddedControl, 0x00, 0x20)
                    Field (ECLO, ByteAcc, NoLock, Preserve)
                    {
                        AccessAs (ByteAcc, 0x00),
                        Offset (0x10),
                        HWAK,   16
                    }
                }
            }
        }
    }
}
