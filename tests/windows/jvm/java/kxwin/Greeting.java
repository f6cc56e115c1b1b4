package kxwin;

// A main class for kxhost.exe: prints non-ASCII text and its arguments, one
// a line; "exit N" ends with System.exit(N), "throw" with an exception.
public class Greeting {
    public static void main(String[] args) {
        System.out.println("Gr\u00fc\u00dfe, \u4e16\u754c \uD83D\uDE00");
        for (String arg : args) {
            if (arg.startsWith("exit ")) System.exit(Integer.parseInt(arg.substring(5)));
            if (arg.equals("throw")) throw new IllegalStateException("thrown by main");
            System.out.println("arg: " + arg);
        }
    }

    public static String greet(String name) { return "hello, " + name; }
}
