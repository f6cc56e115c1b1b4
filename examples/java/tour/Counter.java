package tour;

// The Java side of the C++ face's tour: native methods that C++ registers.
public class Counter {
    public static native int add(int a, int b);
    public static native String[] words(String text);

    public static String sumOfWords(String text) {
        int total = 0;
        for (String word : words(text)) total = add(total, word.length());
        return "letters: " + total;
    }
}
