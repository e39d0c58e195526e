// An empty program: the benchmark measures it beside the assembler's start-up
// to show the part of every run that is process creation alone.
int main()
{
    return 0;
}
